#pragma once

// The NGO's donation totals, computed by the donation store and never stored. The amounts are rupee
// reals made from sums in whole paise.
struct DonationStats {
  double raisedTotal = 0;  // completed donations
  int donorTotal = 0;      // distinct donor contacts among them
  int activeCampaignTotal = 0;
  double utilizedTotal = 0;
  double balance = 0;  // raisedTotal - utilizedTotal; below zero when more was spent than received

  bool operator==(const DonationStats&) const = default;
};

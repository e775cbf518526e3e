#pragma once

#include "cloud/value.h"

#include <QCoroTask>

#include <optional>

namespace cloud {
class CloudApp;
struct CallContext;
}  // namespace cloud

// The server side of a donation, answered in process by the embedded backend. No payment gateway can be
// reached from here, so this server runs in demo mode and says so: every order it issues is a demo order.
// Anyone may donate, signed in or not.
// "createDonationOrder" {ngoId, amount, category, paymentMethod, campaignId?, schoolId?} keeps the order in
// the server's own store and answers {"orderId": "demo_" + epoch milliseconds, "demo": true}.
// "verifyDonationPayment" {orderId, paymentId, signature} answers {"success": true, "demo": true} for an
// order it issued and refuses ("not-found") any other.
// "deliverDonationDocuments" {receiptNumber, ...} records the receipt and certificate notice in the NGO's
// outbox, addressed to the contacts stored on the donation of that receipt (never to contacts the caller
// names), and answers {"sent"}; an unknown receipt is refused ("not-found").
// Each refuses ("invalid-argument") an NGO, campaign or school id that is not one path segment and an
// amount that is not a positive number, and then stores nothing.
void registerEmbeddedDonationCallables(cloud::CloudApp& app);

// The reconciliation of a donation paid on an order this server issued: the donation is recorded here, past
// the client rules (a signed-out donor may not write donations), once per order, and the answer is
// {"success": true, "receiptNumber", "donationId"}. None when the request names no order of this server
// (the payments' own reconciliation then answers). An amount or NGO other than the order's is refused
// ("invalid-argument").
QCoro::Task<std::optional<cloud::Map>> reconcileIssuedDonationOrder(const cloud::CallContext& ctx,
                                                                     cloud::Map request);

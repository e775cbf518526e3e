#pragma once

namespace cloud {
class CloudApp;
}  // namespace cloud

// The server side of getting a donation's documents back and checking them, answered in process by the
// embedded backend. Anyone may call them, signed in or not.
// "sendDonationOtp" {contact?, channel ("sms" | "email"), receiptNumber?} makes a 6-digit code from the
// secure random source and hands it to the NGO's outbox, addressed to the contact; with a receipt number the
// contact is the one stored on that donation, of the asked channel or else the other one it holds (a receipt
// nobody holds is refused, "not-found"). Only a salted hash of the code is kept, in the server's own store,
// for 10 minutes and 5 tries; a new code for the same contact replaces the old one. Answers {"success":
// true, "channel", "contact"} with the contact masked, and never the code.
// "verifyDonationOtp" {contact, otp} or {receiptNumber, otp} answers {"success"}: true once for the right
// code in time (the code is then spent), with "donations": the donor's own records only, those of that
// contact (any NGO and status, newest first) or that one receipt's.
// "listMyDonations" {ngoId?} (signed in only) answers {"donations", "ngoName" (when the NGO has one)}: the caller's completed donations to
// the NGO ("ngo_001" when none is named), newest first, matched by the account's e-mail or the mobile an
// administrator recorded for it, never by anything the request says.
// "verifyCertificate" {receiptNumber, qrPayload} finds the donation by its receipt number, else by the
// verification text printed on its documents, and answers {"valid": true, "ngoName", "donorName",
// "amount", "purpose", "city", "receiptNumber", "qrVerificationCode"} (the donor's name as shown publicly,
// never a mobile or e-mail) or {"valid": false, "message"}.
// Each refuses ("invalid-argument") an empty or over-long contact, receipt, code or text, and then
// stores and sends nothing.
void registerEmbeddedDonationDocumentCallables(cloud::CloudApp& app);

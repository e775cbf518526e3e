#pragma once

namespace cloud {
class CloudApp;
}

// The server side of personal messages, answered in process by the embedded backend:
// "sendDirectMessage" {schoolId, title, body, channels, recipientType, recipientId} reaches exactly one
// staff member ("staff", a staff record's id) or one student's guardians ("guardian", a student's id;
// the parents whose children include it), records the message with its recipients in the school's
// outbox and answers {"sent", "message"} (0 for a recipient not found). Only a caller who may send
// messages and reaches the school may ask. "registerFcmToken" {token, platform} keeps the signed-in
// account's push token in the server's own store.
// "sendParentMessage" {schoolId, title, body, channels, targetClass?} reaches the school's parents (only
// those with a child in the class when one is given), records the message with them and answers
// {"sent", "failed", "channels"}. "setSchoolMessagingConfig" {schoolId, twilioSid, twilioToken,
// whatsappFrom, smsFrom?, enabled} keeps the school's provider account in the server's own store (the
// school's administrators only); "getSchoolMessagingStatus" {schoolId} answers {"configured", "enabled",
// "whatsappFrom"?, "smsFrom"?}, never the token.
// "sendAiSecurityAlert" {schoolId, title, message, severity, channels} records the alert in the outbox for the
// school's principals and teacher administrators, for any caller who reaches the school, and answers {"sent"}.
void registerEmbeddedMessagingCallables(cloud::CloudApp& app);

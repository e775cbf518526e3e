#pragma once

namespace cloud {
class CloudApp;
}

// The server side of payments, answered in process by the embedded backend (no payment gateway is
// reached from here):
// "setGatewaySecret" {tenantType, tenantId, provider, keySecret} keeps a gateway's key secret in the
// server's own store, where no client read reaches it, and marks the tenant's gateway document
// "gateway_configs/<provider>" with "keySecretSet": true. Only a super administrator, the NGO
// administrator of the tenant (or of the school's NGO) or the principal of the tenant school may ask.
// "autoReconcilePayment" {paymentType, ngoId, amount, donorName, gateway, status} records a manually
// approved donation under the NGO in the server's store and answers {"success": true, "demo": true}
// with no receipt; the NGO's administrators and the super administrator may ask. A donation paid on an
// order the donation callables issued is recorded by them instead, for any caller.
// Both refuse ("invalid-argument") a tenant id that is not one path segment, an unknown tenant type or
// provider, or an amount that is not a positive number, and then store nothing.
void registerEmbeddedPaymentCallables(cloud::CloudApp& app);

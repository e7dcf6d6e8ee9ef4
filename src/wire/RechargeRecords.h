// Wire records of the recharge endpoints: create an order, submit a store purchase for it,
// recover a purchase whose order is unknown, query an order. Rewards stay raw JSON; the
// reward grant service reads them.
#pragma once

#include "Record.h"

namespace Bus {

struct RechargeCreateRequest {
    NullableString product_id;
    TANGLE_RECORD(RechargeCreateRequest, product_id)
};

struct RechargeCreateResponseData {
    NullableString order_no;
    TANGLE_RECORD(RechargeCreateResponseData, order_no)
};

struct RechargeSubmitRequest {
    NullableString order_no;
    NullableString product_id;
    NullableString purchase_token;
    NullableString order_id;
    TANGLE_RECORD(RechargeSubmitRequest, order_no, product_id, purchase_token, order_id)
};

struct RechargeSubmitResponseData {
    bool verified = false;
    NullableString status; // "paid" (any case) grants the purchase
    bool is_first_purchase = false;
    AnyJson reward;
    TANGLE_RECORD(RechargeSubmitResponseData, verified, status, is_first_purchase, reward)
};

struct RechargeRecoverRequest {
    NullableString product_id;
    NullableString purchase_token;
    NullableString order_id;
    NullableString client_trace_id;
    TANGLE_RECORD(RechargeRecoverRequest, product_id, purchase_token, order_id, client_trace_id)
};

struct RechargeRecoverResponseData {
    bool verified = false;
    NullableString order_no;
    NullableString status;
    bool is_first_purchase = false;
    bool recovery_mode = false;
    AnyJson reward;
    TANGLE_RECORD(RechargeRecoverResponseData, verified, order_no, status, is_first_purchase,
                  recovery_mode, reward)
};

struct RechargeQueryResponseData {
    bool verified = false;
    NullableString status;
    bool is_first_purchase = false;
    NullableString grant_status;
    int32_t acknowledgement_state = 0;
    int32_t consumption_state = 0;
    bool can_retry = false;
    AnyJson reward;
    TANGLE_RECORD(RechargeQueryResponseData, verified, status, is_first_purchase, grant_status,
                  acknowledgement_state, consumption_state, can_retry, reward)
};

// Whether an order status means the purchase is granted ("paid", compared ignoring case).
bool IsPaidStatus(const NullableString& status);

} // namespace Bus

// TANGLE_RECORD(Type, field…): declares a record's fields once, in order (RecordFields.h).
// The preprocessor part: apply one macro to each of up to 32 arguments.
#pragma once
// clang-format off

#define TANGLE_RECORD_COUNT(...) TANGLE_RECORD_COUNT_(__VA_ARGS__, 32, 31, 30, 29, 28, 27, 26, 25, 24, 23, 22, 21, 20, 19, 18, 17, 16, 15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1)
// Yields the number of names, because they push the descending numbers to the right. With three
// names, _1 to _3 hold them, _4 holds 32, _32 holds 4 and n is 3. An empty list still counts as 1,
// and a 33rd name would itself land in n.
#define TANGLE_RECORD_COUNT_(_1, _2, _3, _4, _5, _6, _7, _8, _9, _10, _11, _12, _13, _14, _15, _16, _17, _18, _19, _20, _21, _22, _23, _24, _25, _26, _27, _28, _29, _30, _31, _32, n, ...) n
// The second step is needed because operands of ## are not expanded. Going through CAT first turns
// the COUNT call into its number; pasting directly would join the word TANGLE_RECORD_COUNT
// instead.
#define TANGLE_RECORD_CAT(a, b) TANGLE_RECORD_CAT_(a, b)
#define TANGLE_RECORD_CAT_(a, b) a##b
// Picks the numbered macro that matches the count: with the names x and y it becomes
// TANGLE_RECORD_EACH_2(m, t, x, y), and so m(t, x), m(t, y).
#define TANGLE_RECORD_EACH(m, t, ...) TANGLE_RECORD_CAT(TANGLE_RECORD_EACH_, TANGLE_RECORD_COUNT(__VA_ARGS__))(m, t, __VA_ARGS__)
// Ends the chain without a comma, so the result can stand as an argument list.
#define TANGLE_RECORD_EACH_1(m, t, x) m(t, x)
// Handles the first name and hands the rest to the macro one lower. Each length has its own macro
// because the preprocessor does not expand a macro again within its own expansion.
#define TANGLE_RECORD_EACH_2(m, t, x, ...) m(t, x), TANGLE_RECORD_EACH_1(m, t, __VA_ARGS__)
#define TANGLE_RECORD_EACH_3(m, t, x, ...) m(t, x), TANGLE_RECORD_EACH_2(m, t, __VA_ARGS__)
#define TANGLE_RECORD_EACH_4(m, t, x, ...) m(t, x), TANGLE_RECORD_EACH_3(m, t, __VA_ARGS__)
#define TANGLE_RECORD_EACH_5(m, t, x, ...) m(t, x), TANGLE_RECORD_EACH_4(m, t, __VA_ARGS__)
#define TANGLE_RECORD_EACH_6(m, t, x, ...) m(t, x), TANGLE_RECORD_EACH_5(m, t, __VA_ARGS__)
#define TANGLE_RECORD_EACH_7(m, t, x, ...) m(t, x), TANGLE_RECORD_EACH_6(m, t, __VA_ARGS__)
#define TANGLE_RECORD_EACH_8(m, t, x, ...) m(t, x), TANGLE_RECORD_EACH_7(m, t, __VA_ARGS__)
#define TANGLE_RECORD_EACH_9(m, t, x, ...) m(t, x), TANGLE_RECORD_EACH_8(m, t, __VA_ARGS__)
#define TANGLE_RECORD_EACH_10(m, t, x, ...) m(t, x), TANGLE_RECORD_EACH_9(m, t, __VA_ARGS__)
#define TANGLE_RECORD_EACH_11(m, t, x, ...) m(t, x), TANGLE_RECORD_EACH_10(m, t, __VA_ARGS__)
#define TANGLE_RECORD_EACH_12(m, t, x, ...) m(t, x), TANGLE_RECORD_EACH_11(m, t, __VA_ARGS__)
#define TANGLE_RECORD_EACH_13(m, t, x, ...) m(t, x), TANGLE_RECORD_EACH_12(m, t, __VA_ARGS__)
#define TANGLE_RECORD_EACH_14(m, t, x, ...) m(t, x), TANGLE_RECORD_EACH_13(m, t, __VA_ARGS__)
#define TANGLE_RECORD_EACH_15(m, t, x, ...) m(t, x), TANGLE_RECORD_EACH_14(m, t, __VA_ARGS__)
#define TANGLE_RECORD_EACH_16(m, t, x, ...) m(t, x), TANGLE_RECORD_EACH_15(m, t, __VA_ARGS__)
#define TANGLE_RECORD_EACH_17(m, t, x, ...) m(t, x), TANGLE_RECORD_EACH_16(m, t, __VA_ARGS__)
#define TANGLE_RECORD_EACH_18(m, t, x, ...) m(t, x), TANGLE_RECORD_EACH_17(m, t, __VA_ARGS__)
#define TANGLE_RECORD_EACH_19(m, t, x, ...) m(t, x), TANGLE_RECORD_EACH_18(m, t, __VA_ARGS__)
#define TANGLE_RECORD_EACH_20(m, t, x, ...) m(t, x), TANGLE_RECORD_EACH_19(m, t, __VA_ARGS__)
#define TANGLE_RECORD_EACH_21(m, t, x, ...) m(t, x), TANGLE_RECORD_EACH_20(m, t, __VA_ARGS__)
#define TANGLE_RECORD_EACH_22(m, t, x, ...) m(t, x), TANGLE_RECORD_EACH_21(m, t, __VA_ARGS__)
#define TANGLE_RECORD_EACH_23(m, t, x, ...) m(t, x), TANGLE_RECORD_EACH_22(m, t, __VA_ARGS__)
#define TANGLE_RECORD_EACH_24(m, t, x, ...) m(t, x), TANGLE_RECORD_EACH_23(m, t, __VA_ARGS__)
#define TANGLE_RECORD_EACH_25(m, t, x, ...) m(t, x), TANGLE_RECORD_EACH_24(m, t, __VA_ARGS__)
#define TANGLE_RECORD_EACH_26(m, t, x, ...) m(t, x), TANGLE_RECORD_EACH_25(m, t, __VA_ARGS__)
#define TANGLE_RECORD_EACH_27(m, t, x, ...) m(t, x), TANGLE_RECORD_EACH_26(m, t, __VA_ARGS__)
#define TANGLE_RECORD_EACH_28(m, t, x, ...) m(t, x), TANGLE_RECORD_EACH_27(m, t, __VA_ARGS__)
#define TANGLE_RECORD_EACH_29(m, t, x, ...) m(t, x), TANGLE_RECORD_EACH_28(m, t, __VA_ARGS__)
#define TANGLE_RECORD_EACH_30(m, t, x, ...) m(t, x), TANGLE_RECORD_EACH_29(m, t, __VA_ARGS__)
#define TANGLE_RECORD_EACH_31(m, t, x, ...) m(t, x), TANGLE_RECORD_EACH_30(m, t, __VA_ARGS__)
// The upper limit. Going beyond it takes a further macro here, a higher first number in
// TANGLE_RECORD_COUNT and another parameter before n in TANGLE_RECORD_COUNT_, all together.
#define TANGLE_RECORD_EACH_32(m, t, x, ...) m(t, x), TANGLE_RECORD_EACH_31(m, t, __VA_ARGS__)

// For Point and x this gives Field<Point, int>{"x", &Point::x}. The key is the member's own
// spelling, so renaming a member changes the JSON it reads and writes. The entry limit is left at
// Unlimited; a list that needs one has to be declared with Key.
#define TANGLE_RECORD_FIELD(T, f) ::base::json::Field<T, decltype(T::f)>{#f, &T::f}

// Inside the struct, after its fields: the key of each field is its name.
#define TANGLE_RECORD(T, ...)                                                              \
    static constexpr auto RecordFields() {                                                 \
        return std::make_tuple(TANGLE_RECORD_EACH(TANGLE_RECORD_FIELD, T, __VA_ARGS__));   \
    }
// clang-format on

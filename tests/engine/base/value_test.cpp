/*
 * Checks how a Value converts between the kinds it can hold and how containers inside it copy.
 * Scalars are read through four getters, then come numbers beyond the signed range, then nested
 * maps whose copies must not share entries.
 */
#include <gtest/gtest.h>

#include "engine/base/Value.h"

using namespace engine;

TEST(Value, ScalarsReadAsEveryOtherKind) {
    struct Case {
        Value v;
        int i;
        double d;
        bool b;
        std::string s;
    };
    const Case cases[] = {
        {Value(7), 7, 7.0, true, "7"},
        {Value(2.5), 2, 2.5, true, "2.5"},
        {Value(true), 1, 1.0, true, "true"},
        {Value(false), 0, 0.0, false, "false"},
        {Value("42"), 42, 42.0, true, "42"},
        {Value("3.75"), 3, 3.75, true, "3.75"},
        {Value("true"), 0, 0.0, true, "true"},
        {Value("abc"), 0, 0.0, false, "abc"},
        {Value(), 0, 0.0, false, ""},
    };
    // The text "true" gives bool true but the number 0, so asBool cannot simply go through asInt
    // for text.
    for (const auto& c : cases) {
        EXPECT_EQ(c.v.asInt(), c.i) << c.s;
        EXPECT_DOUBLE_EQ(c.v.asDouble(), c.d) << c.s;
        EXPECT_EQ(c.v.asBool(), c.b) << c.s;
        EXPECT_EQ(c.v.asString(), c.s);
    }
}

TEST(Value, UnsignedMasksKeepAllBits) {
    EXPECT_EQ(Value("4294967295").asUnsignedInt(), 4294967295u);
    EXPECT_EQ(Value(4294967295.0).asUnsignedInt(), 4294967295u);
    EXPECT_EQ(Value(-1).asUnsignedInt(), 4294967295u);
    // 4294967295 and -1 share the same 32 bits, so the text wraps here instead of stopping at the
    // largest int.
    EXPECT_EQ(Value("4294967295").asInt(), -1);
}

TEST(Value, ContainersCopyDeeplyAndReadEmptyWhenAbsent) {
    ValueMap inner{{"k", Value(1)}};
    Value a(ValueMap{{"inner", Value(inner)}, {"list", Value(ValueVector{Value(1), Value("x")})}});
    Value b = a;
    b.asValueMap()["inner"].asValueMap()["k"] = Value(2);
    EXPECT_EQ(a.asValueMap().at("inner").asValueMap().at("k").asInt(), 1);
    EXPECT_EQ(b.asValueMap().at("inner").asValueMap().at("k").asInt(), 2);
    EXPECT_EQ(a.asValueMap().at("list").asValueVector().size(), 2u);
    const Value scalar(5);
    // Asking a scalar for a container gives an empty one, so a caller can iterate without checking
    // the kind first.
    EXPECT_TRUE(scalar.asValueMap().empty());
    EXPECT_TRUE(scalar.asValueVector().empty());
    EXPECT_TRUE(valueAt(a.asValueMap(), "missing").isNull());
}

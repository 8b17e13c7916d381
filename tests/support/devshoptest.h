#pragma once
// A test suite that shares one devshop among its tests: started before the first test of the
// suite, stopped after the last, faults cleared around every test.
#include "devshop.h"

#include <gtest/gtest.h>
#include <memory>

class DevShopTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // A failed start fails every test in SetUp; failing here would only mark them skipped.
        s_shop = std::make_unique<DevShop>();
        s_shop->start();
    }
    static void TearDownTestSuite() { s_shop.reset(); }
    void SetUp() override
    {
        ASSERT_TRUE(s_shop && s_shop->running()) << "devshop did not start";
        ASSERT_TRUE(s_shop->clearFaults());
    }
    void TearDown() override
    {
        if (s_shop)
            s_shop->clearFaults();
    }

    static inline std::unique_ptr<DevShop> s_shop;
};

// A test suite's one connection to the X server of scripts/with-x-display.
#pragma once

#include <gtest/gtest.h>
#include <xcb/xcb.h>

namespace lumivale::x11test {

// One connection for the whole run: the X server starts afresh when its
// last client leaves, and would refuse the next test's connection then.
class XConnectionTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { shared_ = xcb_connect(nullptr, nullptr); }
    static void TearDownTestSuite() {
        if (shared_) xcb_disconnect(shared_);
        shared_ = nullptr;
    }

    void SetUp() override {
        c_ = shared_;
        ASSERT_TRUE(c_ && !xcb_connection_has_error(c_));
    }

    xcb_connection_t* c_ = nullptr;

private:
    static inline xcb_connection_t* shared_ = nullptr;
};

}  // namespace lumivale::x11test

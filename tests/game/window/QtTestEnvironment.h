#pragma once
// One QApplication for a whole test program, made before its first test. A program that
// needs another screen sets its platform in `before`, which runs first.

#include <QtWidgets/QApplication>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <utility>

namespace qx {

class QtTestEnvironment : public ::testing::Environment {
public:
    explicit QtTestEnvironment(std::function<void()> before = {}, std::function<void()> after = {})
        : before_(std::move(before)), after_(std::move(after))
    {
    }
    void SetUp() override
    {
        if (before_) before_();
        static int argc = 1;
        static char name[] = "qx_test";
        static char* argv[] = {name, nullptr};
        app_ = std::make_unique<QApplication>(argc, argv);
    }
    void TearDown() override
    {
        app_.reset();
        if (after_) after_();
    }

private:
    std::function<void()> before_, after_;
    std::unique_ptr<QApplication> app_;
};

}  // namespace qx

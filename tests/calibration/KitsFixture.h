#pragma once

#include "calibration/CalKit.h"
#include "calibration/CalKits.h"
#include "calibration/CalKitsModule.h"
#include "calibration/CalStd.h"
#include "tests/support/TestEnv.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zl::test {

// A fresh home and a kit store created as at start-up, installed as
// CalKitsModule for the test; every OnChange sender is recorded.
struct KitsFixture : testing::Test {
    FreshHome home;
    TCalKitsModule module;
    std::vector<TFObject*> senders;

    KitsFixture()
    {
        module.DataModuleCreate();
        module.OnChange = [this](TFObject* sender) { senders.push_back(sender); };
        CalKitsModule = &module;
    }
    ~KitsFixture() override { CalKitsModule = nullptr; }

    TCalKit& Kit(int i) { return *module.Kits->Kit(i); }
    TCalStd& Std(int kit, int standard) { return *Kit(kit).Standard(standard); }

    // Makes a standard answer from a Touchstone file `name` holding `text`.
    TCalStd& UseData(int kit, int standard, const std::string& name, const std::string& text)
    {
        const std::string path = files.File(name);
        WriteText(path, text);
        TCalStd& s = Std(kit, standard);
        s.SetTouchstoneFile(path);
        s.SetUseDatabaseStd(true);
        return s;
    }
    TempDir files;
};

} // namespace zl::test

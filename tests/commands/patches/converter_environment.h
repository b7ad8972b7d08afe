// A document and the feature converter for the whole test program, so that kernel geometry becomes
// features and results as in a command's run.
#pragma once

#include <gtest/gtest.h>

#include "document/wrappers/feature_converter.h"
#include "platform/rhino/rhino_app.h"

class ConverterEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        (void)RhinoApp().NewDocument();
        SetFeatureConverter(KAM_Abstract_FeatureConverter_ptr::Adopt(new KAM_Rhino_FeatureConverter));
    }
    void TearDown() override {
        SetFeatureConverter(KAM_Abstract_FeatureConverter_ptr());
        RhinoApp().CloseDocument();
    }
};

inline ::testing::Environment* const kConverterEnvironment =
    ::testing::AddGlobalTestEnvironment(new ConverterEnvironment);

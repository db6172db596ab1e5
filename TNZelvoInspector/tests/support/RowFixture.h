#pragma once

// What the row tests share: the application made first, an inspector environment, a recording page that
// stores its updates as the host does, the context it stores into, and registries of every built-in kind.

#include "support/InspectorFixture.h"

#include <TNZelvoInspector/ModelFactory.h>
#include <TNZelvoInspector/view/RowEnvironment.h>
#include <TNZelvoInspector/view/RowRegistry.h>

#include <TNZelvoUITesting/Harness.h>

#include <memory>

namespace TNZelvoInspectorTests {

struct ApplicationFirst {
    ApplicationFirst() { TNZelvoUITesting::application(); }
};

struct RowFixtureBase : ApplicationFirst {
    InspectorEnvironment environment;
    std::shared_ptr<TestPage> page = std::make_shared<TestPage>();
    std::shared_ptr<Context> context = Context::make();
    TNZelvoInspector::ModelRegistry models;
    TNZelvoInspector::RowRegistry rows;
    TNZelvoInspector::RowEnvironment rowEnvironment;

    RowFixtureBase()
    {
        TNZelvoInspector::registerBuiltins(models);
        TNZelvoInspector::registerBuiltinRows(rows);
        page->store = context;
    }
};

}

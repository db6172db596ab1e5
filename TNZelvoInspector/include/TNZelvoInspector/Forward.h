#pragma once

// Declarations only, so headers can name these types without including their definitions.
namespace TNElement {
class TNElementPropertyProtocol;
class TNElementPropertyGroupProtocol;
}

namespace TNZelvoInspector {

struct VCModelParams;
class ModelVC;
class VariableItemSizing;
class BaseContextModel;
class ItemContextModel;
class GroupContextModel;
class ResponsivePropertyHandler;
class GlobalOverrideHandler;
class ModelRegistry;
struct ImageModelCallbacks;
struct LinkModelCallbacks;

}

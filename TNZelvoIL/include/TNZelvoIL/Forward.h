#pragma once

// Declarations only, so headers can name these types without including their definitions.
//
// The design nests most types under TNTemplate (TNTemplate.Segment, TNTemplate.ContextValue, ...). Here
// they are namespace-level types with the same names, so that they can be declared ahead like this;
// TNTemplate re-exports each under its own scope (TNTemplate::Segment is TNZelvoIL::Segment). Two are
// renamed: TNTemplate.Component.Arg is ComponentArg (Component is an enumeration), and
// TNTemplate.Context.Attributes is ContextAttributes (segments have attributes of their own).
namespace TNZelvoIL {

class TNTemplate;
class TNTemplateError;
struct Converter;
struct Segment;
struct Condition;
struct Include;
struct ComponentArg;
enum class Component;
enum class CalcOperator;
struct FormatOperator;
struct ContainerMeta;
class ContextValue;
struct ResponsiveContextValue;
struct TrueValue;
struct FalseValue;
class TNElementValue;
class TNSegmentValue;
class TNExpression;
class TNTemplateFeedback;
class TNTemplatePortals;
class TNTemplateDropzones;
struct PageContextData;
struct NodeContextData;
struct System;
class Context;
class ContextAttributes;
enum class NodeDisplayMode;
class DataCollection;
class DataItem;

}

/*
 * Declares the library's classes, structs and pool templates by name alone, so a header can
 * mention them without including their definitions.
 */
#pragma once

namespace TNZelvoILTranspiler {

class ProcessorProtocol;
class TNZelvoError;
class TNZelvoJS;
class TNCSSError;
class TNCSSJS;
struct TNZelvoResult;
struct TNCSSResult;
class TNZelvoOperationResult;
class TNZelvoOperation;
class TNCSSOperationResult;
class TNCSSOperation;
class TNZelvoTranspiler;
class TNCSS;
template<typename Host> class ProcessorPool;
template<typename Host> class AsyncProcessorPool;

}

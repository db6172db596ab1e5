#pragma once

// Declarations only, so headers can name these types without including their definitions.
namespace TNZelvoExtensions {

struct TNValueMappings;
struct EncryptionKey;
class TNZelvoEncryption;
class CryptoError;
class AsyncOperation;

}

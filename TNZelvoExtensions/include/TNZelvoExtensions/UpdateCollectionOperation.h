#pragma once

#include <any>
#include <cstdint>
#include <string>
#include <variant>

namespace TNZelvoExtensions {

/// A request from the inspector to the host to change a data collection of an element; positions are
/// zero-based. The inspector sends insert as "Add New Item", remove as "Remove Item", the moves as "Move Item".
struct UpdateCollectionOperation {
    struct Insert {
        std::string collectionId;
        std::int64_t index = 0;
        std::any dataItem; ///< the item value, of whatever kind the collection holds
    };
    struct Remove {
        std::string collectionId;
        std::int64_t index = 0;
    };
    struct MoveUp {
        std::string collectionId;
        std::int64_t index = 0;
    };
    struct MoveDown {
        std::string collectionId;
        std::int64_t index = 0;
    };

    std::variant<Insert, Remove, MoveUp, MoveDown> value;
};

}

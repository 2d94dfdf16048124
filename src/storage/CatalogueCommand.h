#pragma once

#include "base/Result.h"
#include "storage/CatalogueStore.h"

#include <type_traits>
#include <utility>

// One command over a catalogue, written once: open, act, close, and the store's failure
// turned into the Status or Result the rest of the core speaks, with the system's
// description. `act` gets the open store; what it returns comes back as a Result (a Status
// or a Result it returns is passed on as it is, a void act gives a Status).
template <typename T> struct IsResult : std::false_type {
};
template <typename T> struct IsResult<Result<T>> : std::true_type {
};

template <typename Act> auto OverCatalogue(const QString& path, CatalogueStore::Access access, Act&& act)
{
    using Value = std::invoke_result_t<Act, CatalogueStore&>;
    using Outcome = std::conditional_t<std::is_void_v<Value> || std::is_same_v<Value, Status>, Status,
                                       std::conditional_t<IsResult<Value>::value, Value, Result<Value>>>;
    try {
        CatalogueStore store;
        store.OpenCatalogue(path, access);
        if constexpr (std::is_void_v<Value>) {
            std::forward<Act>(act)(store);
            store.CloseCatalogue();
            return Outcome();
        } else {
            Outcome outcome(std::forward<Act>(act)(store));
            store.CloseCatalogue();
            return outcome;
        }
    } catch (const StoreError& error) {
        return Outcome(Failure { error.description() });
    }
}

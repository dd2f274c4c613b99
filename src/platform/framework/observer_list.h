#pragma once

// Callbacks that others register and remove by the number Add gave them. Notify calls each one with
// an error reported and the rest still called, on a copy of the list, so that an observer may
// remove itself (or another) while it is called.

#include <functional>
#include <utility>
#include <vector>

#include "platform/framework/application.h"

template <typename... Args>
class TObserverList {
public:
    using Observer = std::function<void(Args...)>;

    int Add(Observer observer) {
        observers_.emplace_back(nextId_, std::move(observer));
        return nextId_++;
    }

    void Remove(int id) {
        std::erase_if(observers_, [id](const auto& entry) { return entry.first == id; });
    }

    void Notify(Args... args) const {
        const auto observers = observers_;
        for (const auto& [id, observer] : observers) GuardedCall([&] { observer(args...); });
    }

private:
    std::vector<std::pair<int, Observer>> observers_;
    int nextId_ = 1;
};

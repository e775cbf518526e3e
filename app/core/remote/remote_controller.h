#pragma once

#include "core/remote/remote_action.h"

#include <array>
#include <cstring>
#include <functional>
#include <vector>

// A function from an action to "consumed", identified by the object that registered it and the
// operation it runs, so the owner can name the same handler again to remove it.
class RemoteHandler {
 public:
  // The member function `op` of `owner`; two handlers of the same owner and member are the same handler.
  template <class T>
  static RemoteHandler of(T* owner, bool (T::*op)(RemoteAction)) {
    static_assert(sizeof(op) <= sizeof(OpKey));
    RemoteHandler h;
    h.m_owner = owner;
    std::memcpy(h.m_op.data(), &op, sizeof(op));
    h.m_call = [owner, op](RemoteAction a) { return (owner->*op)(a); };
    return h;
  }
  // A function under a name of the owner's choosing (for lambdas, which have no identity of their own).
  static RemoteHandler named(const void* owner, const char* operation, std::function<bool(RemoteAction)> fn);

  bool operator()(RemoteAction action) const { return m_call && m_call(action); }
  bool operator==(const RemoteHandler& o) const;

 private:
  using OpKey = std::array<unsigned char, 2 * sizeof(void*)>;
  const void* m_owner = nullptr;
  OpKey m_op{};
  const char* m_name = nullptr;
  std::function<bool(RemoteAction)> m_call;
};

// The stack of remote handlers: the newest handler that accepts an action consumes it. UI thread only.
class RemoteController {
 public:
  static RemoteController& instance();

  // Puts the handler on top; pages call it when they are created.
  void push(RemoteHandler handler);
  // Removes the newest entry that is the same handler; nothing when there is none.
  void pop(const RemoteHandler& handler);
  // Offers the action newest first; true when a handler consumed it. Handlers pushed or popped while a
  // dispatch runs count from the next dispatch on.
  bool dispatch(RemoteAction action);
  int size() const { return static_cast<int>(m_handlers.size()); }

 private:
  std::vector<RemoteHandler> m_handlers;
};

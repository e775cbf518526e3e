/*
 * Keeps a stack of handlers and offers each action from the top down until one accepts it.
 * Handlers are compared by owner and operation, not by their callable, so an owner can build an
 * equal one to pop its entry.
 */
#include "core/remote/remote_controller.h"

#include <algorithm>
#include <cstring>

RemoteHandler RemoteHandler::named(const void* owner, const char* operation,
                                   std::function<bool(RemoteAction)> fn) {
  RemoteHandler h;
  h.m_owner = owner;
  // Only the pointer is kept, so the text must outlive the handler, as a string literal does.
  h.m_name = operation;
  h.m_call = std::move(fn);
  return h;
}

bool RemoteHandler::operator==(const RemoteHandler& o) const {
  const bool sameName = (m_name == nullptr && o.m_name == nullptr) ||
                        (m_name != nullptr && o.m_name != nullptr && std::strcmp(m_name, o.m_name) == 0);
  return m_owner == o.m_owner && m_op == o.m_op && sameName;
}

RemoteController& RemoteController::instance() {
  static RemoteController* controller = new RemoteController;  // never freed: pages may pop at exit
  return *controller;
}

void RemoteController::push(RemoteHandler handler) {
  m_handlers.push_back(std::move(handler));
}

void RemoteController::pop(const RemoteHandler& handler) {
  auto it = std::find(m_handlers.rbegin(), m_handlers.rend(), handler);
  // A reverse iterator's base lies one past its element, hence the step before converting.
  if (it != m_handlers.rend()) m_handlers.erase(std::next(it).base());
}

bool RemoteController::dispatch(RemoteAction action) {
  // A push from inside a handler may reallocate m_handlers, which would break a loop over it.
  const std::vector<RemoteHandler> snapshot = m_handlers;
  for (auto it = snapshot.rbegin(); it != snapshot.rend(); ++it) {
    if ((*it)(action)) return true;
  }
  return false;
}

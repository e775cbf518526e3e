#pragma once

#include <memory>

namespace kit {

// Tells whether its owner still lives. Cheap to copy: callbacks and coroutines take it by value
// and test it before they touch the owner (`if (!alive) co_return;`). A default one is never alive.
class Alive {
 public:
  Alive() = default;
  explicit operator bool() const noexcept { return !m_token.expired(); }

 private:
  friend class Lifetime;
  explicit Alive(std::weak_ptr<const void> token) : m_token(std::move(token)) {}
  std::weak_ptr<const void> m_token;
};

// The owner's side of `Alive`: a member that ends with its owner (declare it last, so it ends
// before any other member is destroyed), or earlier through `end()`.
class Lifetime {
 public:
  Lifetime() : m_token(std::make_shared<char>()) {}
  ~Lifetime() = default;
  Lifetime(const Lifetime&) = delete;
  Lifetime& operator=(const Lifetime&) = delete;

  Alive alive() const { return Alive(m_token); }
  void end() { m_token.reset(); }

 private:
  std::shared_ptr<const void> m_token;
};

}  // namespace kit

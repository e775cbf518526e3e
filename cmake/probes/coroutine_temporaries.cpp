// Does the compiler destroy each temporary of an awaited expression exactly once? GCC 12 destroys a
// closure, a braced aggregate and a conditional operator's value built there twice: a double free of
// every string they hold. The build refuses such a compiler (CMakeLists.txt), and the tests run this.
#include <coroutine>
#include <cstdio>
#include <exception>
#include <functional>
#include <utility>

namespace {

int made = 0;
int destroyed = 0;

struct Tracked {
  int id;
  explicit Tracked(int i) : id(i) { ++made; }
  Tracked(const Tracked& o) : id(o.id) { ++made; }
  Tracked(Tracked&& o) noexcept : id(o.id) { ++made; }
  Tracked& operator=(const Tracked&) = default;
  ~Tracked() { ++destroyed; }
};

struct Options {
  int n = 0;
  Tracked t{0};
};

// A lazily started task with a continuation, awaited through operator co_await as QCoro's is.
struct Task {
  struct promise_type {
    std::coroutine_handle<> next;
    int value = 0;
    Task get_return_object() { return Task{std::coroutine_handle<promise_type>::from_promise(*this)}; }
    std::suspend_always initial_suspend() noexcept { return {}; }
    struct Final {
      bool await_ready() noexcept { return false; }
      std::coroutine_handle<> await_suspend(std::coroutine_handle<promise_type> h) noexcept {
        const std::coroutine_handle<> next = h.promise().next;
        return next ? next : std::noop_coroutine();
      }
      void await_resume() noexcept {}
    };
    Final final_suspend() noexcept { return {}; }
    void return_value(int v) { value = v; }
    void unhandled_exception() { std::terminate(); }
  };
  struct Awaiter {
    std::coroutine_handle<promise_type> h;
    bool await_ready() { return false; }
    std::coroutine_handle<> await_suspend(std::coroutine_handle<> c) {
      h.promise().next = c;
      return h;
    }
    int await_resume() { return h.promise().value; }
  };
  std::coroutine_handle<promise_type> h;
  explicit Task(std::coroutine_handle<promise_type> x) : h(x) {}
  Task(Task&& o) noexcept : h(std::exchange(o.h, {})) {}
  ~Task() {
    if (h) h.destroy();
  }
  Awaiter operator co_await() && { return Awaiter{h}; }
};

Task byValue(Tracked t) { co_return t.id; }
Task withOptions(Options o) { co_return o.t.id; }
Task calling(std::function<int()> f) { co_return f(); }
Tracked make(int i) { return Tracked(i); }

Task awaiting() {
  const Tracked named(1);
  int sum = co_await byValue(Tracked(2));
  sum += co_await calling([named] { return named.id; });
  sum += co_await withOptions({.n = 1, .t = Tracked(3)});
  sum += co_await byValue(named.id > 5 ? named : make(4));
  co_return sum;
}

}  // namespace

int main() {
  int sum = 0;
  {
    Task task = awaiting();
    task.h.resume();
    sum = task.h.promise().value;
  }
  std::printf("made %d, destroyed %d, sum %d\n", made, destroyed, sum);
  return made == destroyed && sum == 10 ? 0 : 1;
}

#!/usr/bin/env python3
"""The coroutine lint refuses each shape a compiler of this platform gets wrong and lets the safe
spellings of the same code through."""
import importlib.util
import os
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
spec = importlib.util.spec_from_file_location(
    "lint_coroutines", os.path.join(HERE, "..", "..", "scripts", "lint_coroutines.py"))
lint = importlib.util.module_from_spec(spec)
spec.loader.exec_module(lint)


def faults(body):
    with tempfile.NamedTemporaryFile("w", suffix=".cpp", delete=False) as f:
        f.write("QCoro::Task<> run() {\n" + body + "\n}\n")
    try:
        return [fault for _, fault in lint.check(f.name)]
    finally:
        os.unlink(f.name)


class LintCoroutinesTest(unittest.TestCase):
    def test_refused(self):
        cases = {
            "closure copying": "co_await drawn([inputs] { return draw(inputs); });",
            "closure copying, init capture": "co_await drawn([w = std::move(week)] { return w; });",
            "closure over this and a value": "co_await each(ids, [this, schoolId](const QString& id) { return go(id); });",
            "designated aggregate": "co_await ask(key, {.text = text, .jpeg = photo});",
            "named aggregate": "co_await log.append(Entry{now(), key, note});",
            "conditional value": "co_await save(saved ? saved->email : user.email.toLower(), password);",
            "conditional over several lines": "co_await audit.log(\n  editing ? a : b,\n  user);",
            "future temporary": "co_await QtConcurrent::run([] { return 1; });",
            "if condition": "if ((co_await ref.get()).exists()) co_return;",
            "while condition": "while (co_await next()) {}",
            "short circuit": "const bool ok = ready && co_await check();",
            "conditional operand": "const int n = many ? co_await count() : 0;",
        }
        for name, body in cases.items():
            with self.subTest(name):
                self.assertTrue(faults(body), body)

    def test_allowed(self):
        cases = {
            "named closure": "auto draw = [inputs] { return f(inputs); };\nco_await drawn(std::move(draw));",
            "closure by reference": "co_await each(ids, [&](const QString& id) { return go(id); });",
            "called closure by reference": "co_await post([&] { return Json{{\"a\", b}}; }());",
            "empty tag": "co_await kit::NextEventTurn{};",
            "named aggregate local": "Entry e{now(), key};\nco_await log.append(std::move(e));",
            "conditional into a local": "const QString e = saved ? a : b;\nco_await save(e, password);",
            "conditional after the await": "const int n = co_await count();\nreturn n ? 1 : 2;",
            "case label": "switch (e) {\n  case Entry::a: co_await one(); break;\n  default: co_await two();\n}",
            "strings and comments": "co_await log(\"a ? b : {c}\"); // [x] { y } ? z",
            "operator co_await": "auto operator co_await() const { return Awaiter{m_state}; }",
        }
        for name, body in cases.items():
            with self.subTest(name):
                self.assertEqual(faults(body), [], body)


if __name__ == "__main__":
    unittest.main()

#!/usr/bin/env python3
"""Refuses the coroutine shapes that compilers of this platform get wrong.

- An aggregate, a closure or a conditional operator's value built inside an awaited expression
  (`co_await f({.a = b})`, `co_await run([value] { ... })`, `co_await save(a ? b : c())`): GCC 12
  destroys such a temporary twice, a double free of every string or list it holds. A lambda that captures only by reference owns nothing and stays allowed,
  as does an empty tag (`kit::NextEventTurn{}`). Build the value in a named local first.
- `co_await` on a `QtConcurrent::run(...)` temporary: the future is destroyed twice the same way.
- `co_await` inside a condition (`if`, `while`, `for`, `switch`) or as an operand of `&&`, `||` or
  `?:`: GCC 12 leaks the frame of a condition, and a short-circuit or conditional operand leaves it to
  the compiler which temporaries of the other branch to destroy. Await into a local first.

Usage: lint_coroutines.py <folder or file>...; prints each place and exits 1 when there is one.
"""

import os
import re
import sys


def blank_comments_and_strings(src):
    """The source with comments blanked and string and character literals filled with 's', so that
    brackets and keywords inside them are not read; offsets and line numbers stay."""
    out = []
    i, n = 0, len(src)
    while i < n:
        c = src[i]
        if src.startswith("//", i):
            j = src.find("\n", i)
            j = n if j < 0 else j
            out.append(" " * (j - i))
            i = j
        elif src.startswith("/*", i):
            j = src.find("*/", i + 2)
            j = n if j < 0 else j + 2
            out.append(re.sub(r"[^\n]", " ", src[i:j]))
            i = j
        elif src.startswith('R"', i) and (i == 0 or not (src[i - 1].isalnum() or src[i - 1] == "_")):
            m = re.match(r'R"([^(\s]*)\(', src[i:])
            if not m:
                out.append(c)
                i += 1
                continue
            close = ")" + m.group(1) + '"'
            j = src.find(close, i)
            j = n if j < 0 else j + len(close)
            out.append('"' + re.sub(r"[^\n]", "s", src[i + 1:j - 1]) + '"')
            i = j
        elif c == '"' or (c == "'" and not (i > 0 and (src[i - 1].isalnum() or src[i - 1] == "_"))):
            j = i + 1
            while j < n and src[j] != c and src[j] != "\n":
                j += 2 if src[j] == "\\" else 1
            out.append(c + "s" * (j - i - 1) + c)
            i = j + 1
        else:
            out.append(c)
            i += 1
    return "".join(out)


OPEN, CLOSE = "([{", ")]}"


def operand_end(s, i):
    """End of the awaited operand that starts at i: a postfix expression with its balanced brackets,
    up to the first operator, comma, semicolon or closing bracket at its own depth."""
    n, depth, j = len(s), 0, i
    while j < n:
        c = s[j]
        if c in OPEN:
            depth += 1
        elif c in CLOSE:
            if depth == 0:
                break
            depth -= 1
        elif depth == 0:
            if s.startswith("::", j):
                j += 2
                continue
            if s.startswith("->", j):
                j += 2
                continue
            if c in ";,?:+-*/|&=<>!%^":
                break
        j += 1
    return j


def capture_list_owns(captures):
    """True when a lambda's capture list copies something (a value with a destructor of its own)."""
    for capture in (c.strip() for c in captures.split(",")):
        if not capture or capture in ("&", "this") or capture.startswith("&"):
            continue
        return True
    return False


def operand_faults(expr):
    faults = []
    if re.match(r"\s*(::)?QtConcurrent\s*::\s*run\b", expr):
        faults.append("a QtConcurrent::run future awaited as a temporary (keep the future in a local)")
    k = 0
    while k < len(expr):
        c = expr[k]
        if c == "[":
            # A lambda's capture list follows a bracket that no name, call or subscript precedes.
            before = expr[:k].rstrip()
            close = expr.find("]", k)
            is_lambda = close > 0 and (not before or before[-1] in "(,{=") and \
                re.match(r"\s*(\(|\{|mutable\b|->)", expr[close + 1:])
            if is_lambda and capture_list_owns(expr[k + 1:close]):
                faults.append("a closure that copies its captures built in an awaited expression "
                              "(make it a named local first)")
            if close > 0:
                k = close
        elif c == "{":
            depth, j = 0, k
            while j < len(expr):
                if expr[j] == "{":
                    depth += 1
                elif expr[j] == "}":
                    depth -= 1
                    if depth == 0:
                        break
                j += 1
            body = expr[k + 1:j]
            before = expr[:k].rstrip()
            is_lambda_body = before.endswith(")") or before.endswith("]") or re.search(r"\bmutable$", before) \
                or re.search(r"->\s*[\w:<>, ]+$", before)
            if not is_lambda_body and body.strip():
                faults.append("an aggregate built with braces in an awaited expression (make it a named local first)")
            k = j
        elif c == "?":
            faults.append("a conditional operator's value built in an awaited expression (make it a named local first)")
        k += 1
    return faults


def condition_fault(s, at):
    """True when the co_await at `at` stands inside the parenthesised head of if/while/for/switch."""
    depth, j = 0, at - 1
    while j >= 0:
        c = s[j]
        if c in CLOSE:
            depth += 1
        elif c in OPEN:
            if depth == 0:
                if c != "(":
                    return False
                head = s[:j].rstrip()
                m = re.search(r"\b(if|while|for|switch)\s*(constexpr\s*)?$", head)
                if m:
                    return True
            else:
                depth -= 1
        elif c == ";" and depth == 0:
            return False
        j -= 1
    return False


def check(path):
    with open(path, encoding="utf-8", errors="replace") as f:
        src = f.read()
    s = blank_comments_and_strings(src)
    found = []
    for m in re.finditer(r"\bco_await\b", s):
        if re.search(r"\boperator\s*$", s[:m.start()]):
            continue
        line = s.count("\n", 0, m.start()) + 1
        start = m.end()
        end = operand_end(s, start)
        for fault in operand_faults(s[start:end]):
            found.append((line, fault))
        if condition_fault(s, m.start()):
            found.append((line, "co_await inside a condition (await into a local first)"))
        before = s[max(0, m.start() - 8):m.start()].rstrip()
        after = s[end:end + 4].lstrip()
        # A colon ends a case label as well as the middle of `?:`: only the latter counts.
        statement = re.split(r"[;{}]", s[:m.start()])[-1]
        labelled = re.match(r"\s*(case\b|default\s*:)", statement) and "?" not in statement
        if re.search(r"(&&|\|\||\?)$", before) or (re.search(r"[^:]:$", before) and not labelled) or \
                re.match(r"(&&|\|\||\?)", after):
            found.append((line, "co_await as an operand of &&, || or ?: (await into a local first)"))
    return found


def main(roots):
    faults = 0
    for root in roots:
        paths = [root] if os.path.isfile(root) else \
            [os.path.join(d, f) for d, _, files in os.walk(root) for f in sorted(files)]
        for path in sorted(paths):
            if not path.endswith((".cpp", ".h")):
                continue
            for line, fault in check(path):
                print(f"{path}:{line}: {fault}")
                faults += 1
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))

#!/usr/bin/env python3
"""The size of the application object, measured the same way before and after a change.

    python3 tools/client_app_figures.py [repo root]

Prints the data members and methods of `ClientApp` (and how many are defined out of line), its logic
lines (the body lines of the out-of-line methods, blank lines and comment-only lines left out), the
longest of those bodies, the handles the console command sets are handed (how many, how many are
pointers into the application's members, how many are `[this]` lambdas), the places that write
`app_state_` and the calls of `syncAudioState()`.

Plain text parsing of src/app: good enough for this code's layout (one declaration a line, definitions
starting in column 0), not a C++ parser.
"""

import pathlib
import re
import sys

ROOT = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else pathlib.Path(__file__).resolve().parent.parent)
APP = ROOT / "src" / "app"


def strip_comment(line):
    return re.sub(r"//.*", "", line)


def class_body(header_text, name):
    """The lines between `class NAME {` and its closing brace, with the nesting depth of each."""
    lines = header_text.splitlines()
    start = next(i for i, l in enumerate(lines) if re.match(rf"\s*class {name}\b.*\{{", l))
    depth = 0
    body = []
    for line in lines[start:]:
        code = strip_comment(line)
        before = depth
        depth += code.count("{") - code.count("}")
        body.append((before, line))
        if depth == 0 and before > 0:
            break
    return body[1:-1]


def class_declarations(body):
    """Whole declarations at the class's own level (depth 1), joined across lines, comments dropped."""
    declarations = []
    current = ""
    for depth, line in body:
        code = strip_comment(line).strip()
        if depth != 1 and not current:
            continue
        if not code or re.match(r"(public|private|protected):$", code) or code.startswith("using "):
            continue
        current += " " + code
        if current.count("{") == current.count("}") and (code.endswith(";") or code.endswith("}")):
            declarations.append(current.strip())
            current = ""
    return declarations


def is_data_member(declaration):
    head = re.sub(r"\{.*\}", "{}", declaration)
    while re.search(r"<[^<>]*>", head):
        head = re.sub(r"<[^<>]*>", "T", head)  # template arguments may hold a function type
    return "(" not in head.split("=")[0] and re.search(r"\w+_\s*(=.*|\{.*\})?;$", head) is not None


def method_name(declaration):
    m = re.search(r"(~?\w+|operator\s*\S+)\s*\(", declaration)
    return m.group(1) if m else None


def out_of_line_definitions():
    """(file, name, body line count) of each `ClientApp::name(` definition in src/app."""
    result = []
    for path in sorted(APP.glob("*.cpp")):
        lines = path.read_text().splitlines()
        i = 0
        while i < len(lines):
            m = re.match(r"^[^\s/#].*?\bClientApp::(~?\w+)\s*\(", lines[i])
            if not m:
                i += 1
                continue
            # Find the body's opening brace, then its matching closing brace.
            depth = 0
            opened_at = None
            j = i
            while j < len(lines):
                code = strip_comment(lines[j])
                if opened_at is None and "{" in code:
                    opened_at = j
                if opened_at is None and code.rstrip().endswith(";"):
                    break  # a declaration or `= default;`
                depth += code.count("{") - code.count("}")
                if opened_at is not None and depth == 0:
                    break
                j += 1
            if opened_at is None:
                i = j + 1
                continue
            if j == opened_at:
                body_lines = all_lines = 1
            else:
                all_lines = j - opened_at - 1
                body_lines = sum(1 for l in lines[opened_at + 1:j]
                                 if l.strip() and not l.strip().startswith("//"))
            result.append((path.name, m.group(1), body_lines, all_lines))
            i = j + 1
    return result


PLAIN_DATA = re.compile(r"^(mutable\s+)?(bool|int|float|std::u?int\d+_t|std::unique_ptr<.*>|std::optional<.*>)\s")


def member_types(declarations):
    """Member name -> its declared type, for the data members of the class."""
    types = {}
    for d in declarations:
        m = re.match(r"(.*?)\s+(\w+_)\s*(=.*|\{.*\})?;$", d)
        if m:
            types[m.group(2)] = m.group(1)
    return types


def command_handles(types):
    """Every `targets.x = ...` assignment and every set handed a member directly (`(*console_, x_)`) in
    src/app, and how each reaches the application: a pointer into a member (and of those, how many
    into plain data such as a flag or the session slot rather than a component), or a `[this]` lambda."""
    total = pointers = plain = this_lambdas = 0
    for path in sorted(APP.glob("*.cpp")):
        for line in path.read_text().splitlines():
            handed = re.match(r"\s*quorvantile::register\w+\(\*console_, (\w+_)\);", line)
            m = re.match(r"\s*targets\.\w+\s*=\s*(.*)", line)
            if not m and not handed:
                continue
            total += 1
            value = "&" + handed.group(1) if handed else m.group(1)
            member = re.match(r"&(\w+_)\b", value) or re.match(r"(\w+_)\.get\(\)", value)
            if member:
                pointers += 1
                if PLAIN_DATA.match(types.get(member.group(1), "") + " "):
                    plain += 1
            if value.startswith("[this]") or value.startswith("[this,"):
                this_lambdas += 1
    return total, pointers, plain, this_lambdas


def count_in_app(pattern):
    """Places in the application's sources (not its header's declarations) whose code matches."""
    hits = []
    for path in sorted(APP.glob("*.cpp")):
        for number, line in enumerate(path.read_text().splitlines(), 1):
            if re.search(pattern, strip_comment(line)):
                hits.append(f"{path.name}:{number}")
    return hits


def main():
    header = (APP / "client_app.h").read_text()
    declarations = class_declarations(class_body(header, "ClientApp"))
    members = [d for d in declarations if is_data_member(d)]
    methods = [d for d in declarations if not is_data_member(d) and method_name(d)]
    definitions = out_of_line_definitions()
    logic = sum(d[2] for d in definitions)
    all_body = sum(d[3] for d in definitions)
    longest = max(definitions, key=lambda d: d[2]) if definitions else ("-", "-", 0, 0)
    total, pointers, plain, this_lambdas = command_handles(member_types(declarations))
    state_writes = count_in_app(r"\bapp_state_\s*=[^=]")
    sync_calls = count_in_app(r"(?<!::)\bsyncAudioState\(\)\s*;")

    print(f"ClientApp data members: {len(members)}")
    print(f"ClientApp methods declared: {len(methods)}; defined out of line: {len(definitions)}")
    print(f"logic lines (out-of-line bodies, no blank or comment lines): {logic}; with them: {all_body}")
    print(f"longest function: ClientApp::{longest[1]} ({longest[0]}), {longest[2]} lines ({longest[3]} with blanks and comments)")
    over = [f"{d[1]} ({d[2]})" for d in definitions if d[2] > 40]
    print(f"methods over 40 lines: {len(over)} {' '.join(over)}")
    print(f"command set handles: {total}; pointers into ClientApp members: {pointers}"
          f" (into plain data: {plain}, the rest components); [this] lambdas: {this_lambdas}")
    print(f"app_state_ written: {len(state_writes)} ({' '.join(state_writes)})")
    print(f"syncAudioState() called: {len(sync_calls)} ({' '.join(sync_calls)})")
    if "--list" in sys.argv:
        for f, n, c, _ in sorted(definitions, key=lambda d: -d[2]):
            print(f"  {c:4d} {f} {n}")


if __name__ == "__main__":
    main()

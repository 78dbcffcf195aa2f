#!/usr/bin/env python3
"""Writes the seed corpus of each fuzz target (fuzz/corpus/NAME/) from the unit tests' tables.

  mml_fuzz               the music texts of the parser and queue tests, one per seed, and
                         all of them as one seed of lines (texts handed over one by one)
  rhythm_analysis_fuzz   the typed lines of the rhythm analysis tests, accepted and rejected
  number_picture_fuzz    each picture case: its items encoded as the target reads them
                         (a count byte; per item a kind byte and the value), then the picture
                         in CP437
  options_fuzz           each argument vector of the option tests, its arguments separated by
                         NUL bytes
  settings_fuzz          each settings text of the settings tests (adjacent literals joined),
                         and all of them as one seed

Run it again after the tables change; the seeds are committed so fuzz.sh starts from them.
"""
import ast
import hashlib
import pathlib
import re
import struct

ROOT = pathlib.Path(__file__).resolve().parent.parent
CORPUS = ROOT / "fuzz" / "corpus"
LITERAL = r'"((?:[^"\\]|\\.)*)"'


def text_of(literal: str) -> str:
    return ast.literal_eval('"' + literal + '"')


def arithmetic(expression: str) -> float:
    """The value of a number written in C++ with + - * / (a float suffix dropped)."""
    operators = {ast.Add: lambda a, b: a + b, ast.Sub: lambda a, b: a - b,
                 ast.Mult: lambda a, b: a * b, ast.Div: lambda a, b: a / b}

    def value(node: ast.AST) -> float:
        if isinstance(node, ast.Constant) and isinstance(node.value, (int, float)):
            return node.value
        if isinstance(node, ast.UnaryOp) and isinstance(node.op, ast.USub):
            return -value(node.operand)
        if isinstance(node, ast.BinOp) and type(node.op) in operators:
            return operators[type(node.op)](value(node.left), value(node.right))
        raise ValueError(f"not a number: {expression}")

    return value(ast.parse(re.sub(r"(?<=[0-9.])f\b", "", expression), mode="eval").body)


def write(target: str, seeds: list[bytes]) -> None:
    folder = CORPUS / target
    folder.mkdir(parents=True, exist_ok=True)
    for old in folder.iterdir():
        old.unlink()
    for seed in sorted(set(seeds)):
        (folder / hashlib.sha1(seed).hexdigest()).write_bytes(seed)
    print(f"{target}: {len(set(seeds))} seeds")


def music_seeds() -> list[bytes]:
    texts = []
    for name in ("mml_parser_test.cpp", "music_queue_test.cpp"):
        source = (ROOT / "tests" / "platform" / name).read_text()
        texts += [t for t in map(text_of, re.findall(LITERAL, source))
                  if re.fullmatch(r"[A-Z0-9.]+", t)]
    return [t.encode() for t in texts] + ["\n".join(texts).encode()]


def rhythm_seeds() -> list[bytes]:
    source = (ROOT / "tests" / "rhythm" / "rhythm_analysis_test.cpp").read_text()
    lines = re.findall(r"(?:WholeAnalysis|RejectedLine)\{" + LITERAL, source)
    return [text_of(line).encode() for line in lines]


def picture_seeds() -> list[bytes]:
    source = (ROOT / "tests" / "platform" / "number_format_test.cpp").read_text()
    seeds = []
    for picture, items in re.findall(r"PictureCase\{" + LITERAL + r",\s*\{([^}]*)\}", source):
        encoded = b""
        values = [v.strip() for v in items.split(",") if v.strip()]
        for value in values:
            if value.startswith('"'):
                data = text_of(value[1:-1]).encode("cp437")
                encoded += bytes([2, len(data)]) + data
            elif re.fullmatch(r"[-+0-9.eE]+", value) and "." in value:
                encoded += bytes([1]) + struct.pack("<d", float(value))
            else:
                encoded += bytes([0]) + struct.pack("<f", float(arithmetic(value)))
        seeds.append(bytes([len(values)]) + encoded + text_of(picture).encode("cp437"))
    return seeds


def option_seeds() -> list[bytes]:
    source = "".join((ROOT / "tests" / "host" / name).read_text()
                     for name in ("host_options_test.cpp", "preset_options_test.cpp"))
    # A brace list of string literals only: parse({...}), the cases' {{...}} and the
    # std::vector<std::string_view>{...} lists.
    lists = re.findall(r"\{((?:\s*" + LITERAL + r"\s*,?)+)\s*\}", source)
    seeds = []
    for body, _ in lists:
        arguments = [text_of(a) for a in re.findall(LITERAL, body)]
        seeds.append(b"\0".join(a.encode("utf-8", "surrogateescape") for a in arguments))
    return seeds


def settings_seeds() -> list[bytes]:
    texts = []
    for name in ("settings_text_test.cpp", "stored_settings_test.cpp"):
        source = (ROOT / "tests" / "host" / name).read_text()
        for run in re.finditer(r"(?:" + LITERAL + r"\s*)+", source):
            text = "".join(text_of(t) for t in re.findall(LITERAL, run.group(0)))
            if "[" in text and ("\n" in text or "=" in text):
                texts.append(text)
    return [t.encode() for t in texts] + ["".join(texts).encode()]


def main() -> None:
    write("mml_fuzz", music_seeds())
    write("rhythm_analysis_fuzz", rhythm_seeds())
    write("number_picture_fuzz", picture_seeds())
    write("options_fuzz", option_seeds())
    write("settings_fuzz", settings_seeds())


if __name__ == "__main__":
    main()

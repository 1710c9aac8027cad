"""Python protobuf as an independent peer of the backend messages.

usage: protobuf_peer.py <folder of the .proto files> <scratch folder>

Generates the Python modules from the .proto files with protoc, then answers one line of standard
output for each tab-separated request line on standard input:
  compare <type> <hex> <expression>  builds the expression's message, reads the hex as <type>:
                                     equal=, initialized=, python= (its bytes), reserialized=
  parse <type> <hex>                 malformed= (1 when the bytes do not decode), initialized=,
                                     reserialized=
  partial <type> <expression>        python= (bytes of the message, complete or not)
  types                              the full names of every message type, space-separated
"""
import glob, importlib, os, subprocess, sys

proto_dir, scratch = sys.argv[1], sys.argv[2]
protos = sorted(glob.glob(os.path.join(proto_dir, "*.proto")))
subprocess.run(["protoc", "--python_out=" + scratch, "-I", proto_dir] + protos, check=True)
sys.path.insert(0, scratch)
modules = {}
for proto in protos:
    name = os.path.splitext(os.path.basename(proto))[0]
    modules[name] = importlib.import_module(name + "_pb2")


def message_class(type_name):
    package, name = type_name.split(".", 1)
    return getattr(modules[package], name)


def build(expression):
    return eval(expression, {}, dict(modules))


def answer(fields):
    print("\t".join(k + "=" + str(v) for k, v in fields), flush=True)


for line in sys.stdin:
    parts = line.rstrip("\n").split("\t")
    op = parts[0]
    try:
        if op == "compare":
            _, type_name, ours, expression = parts
            theirs = build(expression)
            read = message_class(type_name)()
            read.MergeFromString(bytes.fromhex(ours))
            answer([("equal", int(read == theirs)), ("initialized", int(read.IsInitialized())),
                    ("python", theirs.SerializeToString().hex()),
                    ("reserialized", read.SerializePartialToString().hex())])
        elif op == "parse":
            _, type_name, ours = parts
            read = message_class(type_name)()
            try:
                read.MergeFromString(bytes.fromhex(ours))
            except Exception:
                answer([("malformed", 1)])
                continue
            answer([("malformed", 0), ("initialized", int(read.IsInitialized())),
                    ("reserialized", read.SerializePartialToString().hex())])
        elif op == "partial":
            _, type_name, expression = parts
            answer([("python", build(expression).SerializePartialToString().hex())])
        elif op == "types":
            names = []
            for module in modules.values():
                names += [d.full_name for d in module.DESCRIPTOR.message_types_by_name.values()]
            print(" ".join(sorted(names)), flush=True)
        else:
            answer([("error", "unknown op " + op)])
    except Exception as error:
        answer([("error", repr(error).replace("\t", " ").replace("\n", " "))])

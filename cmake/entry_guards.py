#!/usr/bin/env python3
"""Writes <name>_guards.h from the C++ interface declarations widl wrote into
<name>_h.h: for each interface of the library that derives from IDispatch, a
specialisation rt::control::Guarded<Itf, Impl> that overrides every member of
Itf (and of the library's interfaces it derives from) to run it inside an
rt::control::Entry, then call Impl's. A control made through
rt::control::Create is such a Guarded object, so a call through the
interface's own table holds the control alive as a call through
IDispatch::Invoke does.

    entry_guards.py HEADER OUTPUT
"""
import re
import sys

INTERFACE = re.compile(
    r'^MIDL_INTERFACE\("[^"]*"\)\s*\n(\w+)\s*:\s*public\s+(\w+)\s*\n\{(.*?)\n\};',
    re.S | re.M)
METHOD = re.compile(
    r'virtual\s+(\w+)\s+STDMETHODCALLTYPE\s+(\w+)\(\s*(.*?)\)\s*=\s*0;', re.S)


def parameters(text):
    """(declaration, name) of each parameter of a widl declaration."""
    text = ' '.join(text.split())
    if not text or text == 'void':
        return []
    parts, current, quoted = [], '', False
    for c in text:   # commas inside a default string do not split
        if c == '"':
            quoted = not quoted
        if c == ',' and not quoted:
            parts.append(current)
            current = ''
        else:
            current += c
    parts.append(current)
    out = []
    for part in parts:
        part = re.sub(r'\s*=.*$', '', part.strip())   # no default on an override
        m = re.search(r'(\w+)\s*(\[[^\]]*\])?$', part)
        if not m:
            raise SystemExit('entry_guards: cannot read parameter "%s"' % part)
        out.append((qualified(part[:m.start()]) + part[m.start():], m.group(1)))
    return out


BUILT_IN = {'const', 'volatile', 'unsigned', 'signed', 'int', 'long', 'short', 'char', 'float',
            'double', 'void', 'enum', 'struct', 'union', 'bool', 'wchar_t', '__int64'}


def qualified(type_text):
    """The type with each name it uses taken from the global namespace: the
    guards live in rt::control, whose names (Font, Caption...) would win."""
    return re.sub(r'\b([A-Za-z_]\w*)\b',
                  lambda m: m.group(1) if m.group(1) in BUILT_IN else '::' + m.group(1), type_text)


def main():
    header, output = sys.argv[1], sys.argv[2]
    with open(header, encoding='utf-8') as f:
        source = f.read()
    # Names the header renames for a stretch (#define A B ... #undef A): the
    # guards, included after it, spell out what the stretch meant.
    renames = [(m.start(), m.group(1) or m.group(3), m.group(2))
               for m in re.finditer(r'^#(?:define\s+(\w+)\s+(\w+)|undef\s+(\w+))\s*$', source, re.M)]

    def renamed(text, at):
        active = {}
        for pos, name, to in renames:
            if pos > at:
                break
            if to:
                active[name] = to
            else:
                active.pop(name, None)
        return re.sub(r'\b\w+\b', lambda m: active.get(m.group(0), m.group(0)), text)

    interfaces = {}
    order = []
    for m in INTERFACE.finditer(source):
        name, base, body = m.group(1), m.group(2), renamed(m.group(3), m.start())
        methods = [(ret, meth, parameters(params)) for ret, meth, params in METHOD.findall(body)]
        interfaces[name] = (base, methods)
        order.append(name)

    def members(name):
        base, methods = interfaces[name]
        inherited = members(base) if base in interfaces else []
        return inherited + methods

    def derives_from_dispatch(name):
        while name in interfaces:
            name = interfaces[name][0]
        return name == 'IDispatch'

    include = header.replace('\\', '/').rsplit('/', 1)[-1]
    lines = [
        '// Written by cmake/entry_guards.py from %s: every member of each' % include,
        '// dual interface runs inside an rt::control::Entry.',
        '#pragma once',
        '',
        '#include "runtime/control/control.h"',
        '#include "%s"' % include,
        '',
        'namespace rt::control {',
    ]
    for name in order:
        all_members = members(name)
        if not derives_from_dispatch(name) or not all_members:
            continue
        lines += ['', 'template <typename Impl>',
                  'class Guarded<%s, Impl> : public Impl {' % name,
                  'public:']
        for ret, meth, params in all_members:
            decl = ', '.join(p for p, _ in params)
            call = ', '.join(n for _, n in params)
            lines.append('    %s STDMETHODCALLTYPE %s(%s) override {' % (ret, meth, decl))
            lines.append('        Entry entry;')
            lines.append('        return Impl::%s(%s);' % (meth, call))
            lines.append('    }')
        lines.append('};')
    lines += ['', '}  // namespace rt::control', '']
    with open(output, 'w', encoding='utf-8') as f:
        f.write('\n'.join(lines))


if __name__ == '__main__':
    main()

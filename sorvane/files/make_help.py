"""Assembles the user guide Sorvane使用说明.docx: a zip of the three parts a
WordprocessingML document needs ([Content_Types].xml, _rels/.rels and
word/document.xml), the text taken from help_text.txt.
    make_help.py TEXTFILE OUTFILE
In the text, a line "# title" is a heading, "- item" a list item, any other
non-empty line a paragraph."""
import sys
import zipfile
from xml.sax.saxutils import escape

CONTENT_TYPES = """<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">
<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>
<Default Extension="xml" ContentType="application/xml"/>
<Override PartName="/word/document.xml" ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml"/>
</Types>"""

RELS = """<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">
<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="word/document.xml"/>
</Relationships>"""

FONT = '<w:rFonts w:ascii="宋体" w:hAnsi="宋体" w:eastAsia="宋体"/>'


def paragraph(text, size=21, bold=False, indent=False):
    props = FONT + ("<w:b/>" if bold else "") + '<w:sz w:val="%d"/><w:szCs w:val="%d"/>' % (size, size)
    ppr = '<w:pPr><w:spacing w:after="120"/>%s</w:pPr>' % ('<w:ind w:left="420"/>' if indent else "")
    return '<w:p>%s<w:r><w:rPr>%s</w:rPr><w:t xml:space="preserve">%s</w:t></w:r></w:p>' % (ppr, props, escape(text))


def document(lines):
    body = []
    for number, line in enumerate(lines):
        line = line.rstrip()
        if not line:
            continue
        if number == 0:
            body.append(paragraph(line, size=36, bold=True))
        elif line.startswith("# "):
            body.append(paragraph(line[2:], size=28, bold=True))
        elif line.startswith("- "):
            body.append(paragraph("• " + line[2:], indent=True))
        else:
            body.append(paragraph(line))
    return ('<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'
            '<w:document xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main"><w:body>'
            + "".join(body) +
            '<w:sectPr><w:pgSz w:w="11906" w:h="16838"/>'
            '<w:pgMar w:top="1440" w:right="1800" w:bottom="1440" w:left="1800"/></w:sectPr>'
            "</w:body></w:document>")


def main(text_file, out):
    with open(text_file, encoding="utf-8") as f:
        lines = f.read().splitlines()
    with zipfile.ZipFile(out, "w", zipfile.ZIP_DEFLATED) as z:
        for name, data in (("[Content_Types].xml", CONTENT_TYPES), ("_rels/.rels", RELS),
                           ("word/document.xml", document(lines))):
            info = zipfile.ZipInfo(name, date_time=(2026, 1, 1, 0, 0, 0))  # the same bytes every build
            info.compress_type = zipfile.ZIP_DEFLATED
            z.writestr(info, data.encode("utf-8"))


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    main(sys.argv[1], sys.argv[2])

#!/usr/bin/python3
"""Rebuilds the xlsx fixtures of the spreadsheet reader tests.

Run from anywhere: /usr/bin/python3 tests/data/make_xlsx_fixtures.py
Needs Debian's python3-openpyxl, gcc and libxlsxwriter-dev.

- xlsx_libxlsxwriter.xlsx  written by libxlsxwriter (shared strings, numbers,
                           booleans, a merged range, a formatted blank cell)
- xlsx_openpyxl.xlsx       written by openpyxl (inline strings, absolute part
                           names in the relationships, a formula without a
                           cached value)
- xlsx_rich_shared.xlsx    hand-made: workbook part and shared strings under
                           unusual names found through the relationships,
                           rich-text runs, phonetic runs, xml:space, _xHHHH_
                           escapes; the first sheet is not sheet1.xml
- xlsx_formula_bool.xlsx   hand-made: cached formula results (text and
                           number), booleans, an error cell, a t="d" date
                           cell, a rich inline string
- xlsx_sparse_no_r.xlsx    hand-made: rows and cells without r attributes,
                           sparse rows and cells, prefixed element names,
                           the strict relationship namespace
"""

import os
import subprocess
import tempfile
import zipfile

import openpyxl

HERE = os.path.dirname(os.path.abspath(__file__))

MAIN = "http://schemas.openxmlformats.org/spreadsheetml/2006/main"
REL = "http://schemas.openxmlformats.org/officeDocument/2006/relationships"
PKG_REL = "http://schemas.openxmlformats.org/package/2006/relationships"

LIBXLSXWRITER_PROGRAM = r"""
#include <xlsxwriter.h>
int main(int argc, char** argv) {
    (void)argc;
    lxw_workbook* wb = workbook_new(argv[1]);
    lxw_worksheet* ws = workbook_add_worksheet(wb, "食材");
    lxw_worksheet* ws2 = workbook_add_worksheet(wb, "第二页");
    lxw_format* border = workbook_add_format(wb);
    format_set_left(border, LXW_BORDER_THIN);
    lxw_format* merged = workbook_add_format(wb);
    format_set_bold(merged);
    format_set_align(merged, LXW_ALIGN_CENTER);
    worksheet_write_string(ws, 0, 0, "食物名称", NULL);
    worksheet_write_string(ws, 0, 1, "能量(kJ)", NULL);
    worksheet_write_string(ws, 0, 2, "备注", NULL);
    worksheet_write_string(ws, 0, 3, "布尔", NULL);
    worksheet_write_string(ws, 1, 0, "大米", NULL);
    worksheet_write_number(ws, 1, 1, 1448, NULL);
    worksheet_write_string(ws, 1, 2, "", NULL);
    worksheet_write_boolean(ws, 1, 3, 1, NULL);
    worksheet_write_string(ws, 2, 0, "  空格  ", NULL);
    worksheet_write_number(ws, 2, 1, 0.35, NULL);
    worksheet_write_blank(ws, 2, 2, border);
    worksheet_write_boolean(ws, 2, 3, 0, NULL);
    worksheet_write_string(ws, 4, 0, "0042", NULL);
    worksheet_write_string(ws, 4, 1, "a\nb", NULL);
    worksheet_write_number(ws, 4, 2, -12.5, NULL);
    worksheet_merge_range(ws, 5, 0, 5, 2, "合并", merged);
    worksheet_write_string(ws2, 0, 0, "second", NULL);
    return workbook_close(wb);
}
"""


def make_libxlsxwriter(path):
    with tempfile.TemporaryDirectory() as tmp:
        src = os.path.join(tmp, "make.c")
        exe = os.path.join(tmp, "make")
        with open(src, "w", encoding="utf-8") as f:
            f.write(LIBXLSXWRITER_PROGRAM)
        flags = subprocess.check_output(["pkg-config", "--cflags", "--libs", "xlsxwriter"], text=True).split()
        subprocess.check_call(["gcc", src, "-o", exe] + flags)
        subprocess.check_call([exe, path])


def make_openpyxl(path):
    wb = openpyxl.Workbook()
    ws = wb.active
    ws.title = "配方"
    ws.append(["食物名称", "用量(g)", "产出总量(g)", "标记"])
    ws.append(["  大米 ", 100, 350, True])
    ws.append(["小麦粉", 50.25, "", False])
    ws["A5"] = "第五行"
    ws["C5"] = "=B2+B3"
    wb.create_sheet("其他")["A1"] = "other"
    wb.save(path)


CT_MAIN = "application/vnd.openxmlformats-officedocument.spreadsheetml"


def content_types(workbook, sheets, shared_strings=None):
    overrides = [(workbook, CT_MAIN + ".sheet.main+xml")]
    overrides += [(s, CT_MAIN + ".worksheet+xml") for s in sheets]
    if shared_strings:
        overrides.append((shared_strings, CT_MAIN + ".sharedStrings+xml"))
    return ('<?xml version="1.0" encoding="UTF-8" standalone="yes"?>'
            '<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">'
            '<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>'
            '<Default Extension="xml" ContentType="application/xml"/>'
            + "".join(f'<Override PartName="/{name}" ContentType="{ct}"/>' for name, ct in overrides)
            + '</Types>')


def root_rels(workbook_target):
    return (f'<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="{PKG_REL}">'
            f'<Relationship Id="rId1" Type="{REL}/officeDocument" Target="{workbook_target}"/></Relationships>')


def write_package(path, parts):
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as z:
        for name, text in parts.items():
            z.writestr(name, text)


def make_rich_shared(path):
    # The workbook is xl/book.xml and the shared strings xl/strings.xml;
    # only the relationships tell. The first sheet lives in sheet2.xml.
    workbook = (f'<?xml version="1.0" encoding="UTF-8"?><workbook xmlns="{MAIN}" xmlns:r="{REL}"><sheets>'
                '<sheet name="富文本" sheetId="2" r:id="rId2"/><sheet name="后面" sheetId="1" r:id="rId1"/>'
                '</sheets></workbook>')
    rels = (f'<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="{PKG_REL}">'
            f'<Relationship Id="rId1" Type="{REL}/worksheet" Target="worksheets/sheet1.xml"/>'
            f'<Relationship Id="rId2" Type="{REL}/worksheet" Target="./worksheets/../worksheets/sheet2.xml"/>'
            f'<Relationship Id="rId3" Type="{REL}/sharedStrings" Target="strings.xml"/></Relationships>')
    strings = (f'<?xml version="1.0" encoding="UTF-8"?><sst xmlns="{MAIN}" count="6" uniqueCount="6">'
               '<si><t>plain</t></si>'
               '<si><r><rPr><b/></rPr><t>粗</t></r><r><rPr><i/></rPr><t xml:space="preserve"> 体 </t></r></si>'
               '<si><t>漢字</t><rPh sb="0" eb="2"><t>カンジ</t></rPh><phoneticPr fontId="1"/></si>'
               '<si><t>a_x000D_b_x005F_x0041_</t></si>'
               '<si><t/></si>'
               '<si><t xml:space="preserve">  lead and trail  </t></si>'
               '</sst>')
    sheet2 = (f'<?xml version="1.0" encoding="UTF-8"?><worksheet xmlns="{MAIN}"><sheetData>'
              '<row r="1"><c r="A1" t="s"><v>0</v></c><c r="B1" t="s"><v>1</v></c></row>'
              '<row r="2"><c r="A2" t="s"><v>2</v></c><c r="B2" t="s"><v>3</v></c><c r="C2" t="s"><v>4</v></c></row>'
              '<row r="3"><c r="A3" t="s"><v>5</v></c><c r="B3"><v>42</v></c></row>'
              '</sheetData></worksheet>')
    sheet1 = (f'<?xml version="1.0" encoding="UTF-8"?><worksheet xmlns="{MAIN}"><sheetData>'
              '<row r="1"><c r="A1" t="s"><v>0</v></c></row></sheetData></worksheet>')
    write_package(path, {
        "[Content_Types].xml": content_types("xl/book.xml", ["xl/worksheets/sheet1.xml", "xl/worksheets/sheet2.xml"],
                                             "xl/strings.xml"),
        "_rels/.rels": root_rels("xl/book.xml"),
        "xl/book.xml": workbook,
        "xl/_rels/book.xml.rels": rels,
        "xl/strings.xml": strings,
        "xl/worksheets/sheet1.xml": sheet1,
        "xl/worksheets/sheet2.xml": sheet2,
    })


def make_formula_bool(path):
    workbook = (f'<?xml version="1.0" encoding="UTF-8"?><workbook xmlns="{MAIN}" xmlns:r="{REL}"><sheets>'
                '<sheet name="公式" sheetId="1" r:id="rId1"/></sheets></workbook>')
    rels = (f'<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="{PKG_REL}">'
            f'<Relationship Id="rId1" Type="{REL}/worksheet" Target="/xl/worksheets/sheet1.xml"/></Relationships>')
    sheet = (f'<?xml version="1.0" encoding="UTF-8"?><worksheet xmlns="{MAIN}"><sheetData>'
             '<row r="1">'
             '<c r="A1" t="str"><f>CONCAT("a","b")</f><v>ab</v></c>'
             '<c r="B1"><f>1+2</f><v>3</v></c>'
             '<c r="C1" t="b"><v>1</v></c>'
             '<c r="D1" t="b"><v>0</v></c>'
             '<c r="E1" t="e"><f>1/0</f><v>#DIV/0!</v></c>'
             '<c r="F1" t="d"><v>2024-01-31T00:00:00Z</v></c>'
             '<c r="G1" t="inlineStr"><is><r><t>in</t></r><r><rPr><b/></rPr><t>line</t></r></is></c>'
             '<c r="H1"><f>A1</f></c>'
             '</row>'
             '<row r="2"><c r="A2"><v>1.5E-3</v></c><c r="B2" t="n"><v>-0</v></c>'
             '<c r="C2" t="str"><f>""</f><v></v></c><c r="D2"><v>12345678901234567890</v></c></row>'
             '</sheetData></worksheet>')
    write_package(path, {
        "[Content_Types].xml": content_types("xl/workbook.xml", ["xl/worksheets/sheet1.xml"]),
        "_rels/.rels": root_rels("/xl/workbook.xml"),
        "xl/workbook.xml": workbook,
        "xl/_rels/workbook.xml.rels": rels,
        "xl/worksheets/sheet1.xml": sheet,
    })


def make_sparse_no_r(path):
    strict_rel = "http://purl.oclc.org/ooxml/officeDocument/relationships"
    workbook = (f'<?xml version="1.0" encoding="UTF-8"?><x:workbook xmlns:x="{MAIN}" xmlns:rel="{strict_rel}">'
                '<x:sheets><x:sheet name="稀疏" sheetId="1" rel:id="R7"/></x:sheets></x:workbook>')
    rels = (f'<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="{PKG_REL}">'
            f'<Relationship Id="R7" Type="{strict_rel}/worksheet" Target="sheets/data.xml"/></Relationships>')
    sheet = (f'<?xml version="1.0" encoding="UTF-8"?><x:worksheet xmlns:x="{MAIN}"><x:sheetData>'
             '<x:row><x:c t="inlineStr"><x:is><x:t>a</x:t></x:is></x:c><x:c><x:v>1</x:v></x:c></x:row>'
             '<x:row r="4"><x:c r="C4"><x:v>2</x:v></x:c><x:c><x:v>3</x:v></x:c></x:row>'
             '<x:row><x:c/><x:c><x:v>4</x:v></x:c><x:c s="1"/><x:c t="inlineStr"><x:is><x:t/></x:is></x:c></x:row>'
             '<x:row r="7" spans="1:3"/>'
             '<x:row><x:c r="B8" t="inlineStr"><x:is><x:t>b8</x:t></x:is></x:c></x:row>'
             '</x:sheetData></x:worksheet>')
    write_package(path, {
        "[Content_Types].xml": content_types("xl/workbook.xml", ["xl/sheets/data.xml"]),
        "_rels/.rels": root_rels("xl/workbook.xml"),
        "xl/workbook.xml": workbook,
        "xl/_rels/workbook.xml.rels": rels,
        "xl/sheets/data.xml": sheet,
    })


def main():
    make_libxlsxwriter(os.path.join(HERE, "xlsx_libxlsxwriter.xlsx"))
    make_openpyxl(os.path.join(HERE, "xlsx_openpyxl.xlsx"))
    make_rich_shared(os.path.join(HERE, "xlsx_rich_shared.xlsx"))
    make_formula_bool(os.path.join(HERE, "xlsx_formula_bool.xlsx"))
    make_sparse_no_r(os.path.join(HERE, "xlsx_sparse_no_r.xlsx"))


if __name__ == "__main__":
    main()

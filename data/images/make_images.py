#!/usr/bin/env python3
"""Draws the program's own icons and pictures as small SVG files (icons/<NAME>.svg,
bitmaps/<NAME>.svg) and writes the resource list core/util/uImages.qrc.
Run it again after changing the list of names."""
import hashlib
import os

ICONS = """DEFAULT ABOUT ACTDIRCLOSE ACTDIRDEL ACTDIROPEN ACTELEMENT ACTELEMENTDEL ACTMON ADMIN ALIGNCENTER
ALIGNLEFT ALIGNRIGHT AUTOCOLWIDTH CALC CALENDAR CHECKALL CHECKANALIT CHECKNONE CHECKOPL COLSETUP COPY
CUSTOMIZE CUT DELETE DETAILINFO DIRCLOSE DIRDEL DIROPEN DIRSORT1 DIRSORT2 DIRSORT3 DIRSORT4 DIRUP DOCDEL
DOCNPOST DOCPOST DOCUMENT DOC_DEL DOC_POST DOC_REPOST DOC_UNDEL DOC_UNPOST ELEMENT ELEMENTDEL ELEMENTGREEN
ELEMENTRED ELTCOPY ELTDELETE ELTEDIT ELTINSERT ENTHANDNPOST ENTHANDPOST ENTPOST ENTRIES ENTRIESBYHAND
ENTRIESDEL ENUM ENUMDEL ENUMERATOR ENUMERATORDEL EXCHECKBI EXCHECKREG EXECUTE EXITWIN FILENEW FILEOPEN
FILESAVE FILESAVEAS FILL FILTERCLEAR FILTERFAST FILTERSET FILTERSUB FILTERSUBCLEAR FIND FINDFORWARD FLASH
FLTRUA FLTRURL FONTSET GOTOOBJ HELPCONTENT HELPTOPIC ITOG2SUM ITOGSUM JURAO JURBANK JURBOOKPRIH JURBOOKRASH
JURDOC JURDOCIMP JURDOV JURENT JURHOPER JURKASSA JURMAT JURNOM JUROS JURPLPOR JURSFPRIH JURSFRASH
JURSTHPRIH JURSTHRASH LINK LIST LOCK MARKALL MERGE MONITOR OPENDEF PAGESETUP PASTE PREVIEW PRINTBUHSPR
PRINTER PRINTERDEF REFACCOUNT REFBDSTRUCT REFDOCCAT REFERENCE REFPRINTFORMS REFREFCAT REFRESH REFTREE REGBI
REGELEMENT REGKAG REGKAGSVERKA REGMAT REGNOM REGOS REPORT REPORT01 RPTADDSECTION RPTCANEDIT RPTCLEAR
RPTCOLWIDTH RPTCOPY RPTCUT RPTDELSECTION RPTFIXED RPTFORMATCELLS RPTGRIDVISIBLE RPTHVISIBLE RPTPASTE
RPTPASTESPEC RPTROWHEIGHT RPTSHOWPB SCPRIHOD SCRASHOD SCVNPER SMARTSEARCH TABLEXLS TECHNICAL TEXTBOLD
TEXTFONT TEXTITALIC TEXTSTRIKEOUT TEXTUNDERLINE UNDO USERMONITOR WINCASCADE WINHORIZONT WINVERTIKAL ZOOMIN
ZOOMOUT Z_EX_DELOBJ Z_EX_PD Z_EX_RECC Z_J_VNO Z_REF_USERS Z_RPT_TURV""".split()

BITMAPS = {
    "TRAFFICRED": ("#c62828", 64, 24),
    "TRAFFICGREEN": ("#2e7d32", 64, 24),
    "LOGOTYPE": ("#1565c0", 160, 64),
    "ENTRANCEB": ("#37474f", 400, 240),
}


# Files kept under another name than the image's key (the resource alias stays the key).
FILE_NAMES = {"RPTPASTESPEC": "RPTPASTEAS"}


def file_name(name):
    return FILE_NAMES.get(name, name)


def colour(name):
    h = hashlib.md5(name.encode()).digest()
    return "#%02x%02x%02x" % (60 + h[0] % 140, 60 + h[1] % 140, 60 + h[2] % 140)


def label(name):
    parts = [p for p in name.split("_") if p]
    if len(parts) > 1:
        return "".join(p[0] for p in parts)[:3]
    return name[:3] if len(name) <= 3 else name[0] + name[-2:]


def icon(name):
    if name == "DEFAULT":
        return ('<svg xmlns="http://www.w3.org/2000/svg" width="32" height="32" viewBox="0 0 32 32">'
                '<rect x="2" y="2" width="28" height="28" rx="5" fill="#78909c"/>'
                '<circle cx="16" cy="16" r="8" fill="none" stroke="#ffffff" stroke-width="3"/></svg>\n')
    text = label(name)
    size = 14 if len(text) <= 2 else 11
    return ('<svg xmlns="http://www.w3.org/2000/svg" width="32" height="32" viewBox="0 0 32 32">'
            f'<rect x="2" y="2" width="28" height="28" rx="5" fill="{colour(name)}"/>'
            f'<text x="16" y="21" font-family="DejaVu Sans" font-size="{size}" font-weight="bold" '
            f'text-anchor="middle" fill="#ffffff">{text}</text></svg>\n')


def bitmap(name, fill, w, h):
    return (f'<svg xmlns="http://www.w3.org/2000/svg" width="{w}" height="{h}" viewBox="0 0 {w} {h}">'
            f'<rect width="{w}" height="{h}" fill="{fill}"/>'
            f'<rect x="4" y="4" width="{w - 8}" height="{h - 8}" fill="none" stroke="#ffffff" stroke-width="2"/>'
            '</svg>\n')


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    os.makedirs(os.path.join(here, "icons"), exist_ok=True)
    os.makedirs(os.path.join(here, "bitmaps"), exist_ok=True)
    for n in ICONS:
        with open(os.path.join(here, "icons", file_name(n) + ".svg"), "w") as f:
            f.write(icon(n))
    for n, (fill, w, h) in BITMAPS.items():
        with open(os.path.join(here, "bitmaps", n + ".svg"), "w") as f:
            f.write(bitmap(n, fill, w, h))
    qrc = os.path.join(here, "..", "..", "core", "util", "uImages.qrc")
    with open(qrc, "w") as f:
        f.write('<!DOCTYPE RCC><RCC version="1.0">\n<qresource prefix="/graphics">\n')
        for n in ICONS:
            f.write(f'  <file alias="icons/{n}.svg">../../data/images/icons/{file_name(n)}.svg</file>\n')
        for n in BITMAPS:
            f.write(f'  <file alias="bitmaps/{n}.svg">../../data/images/bitmaps/{n}.svg</file>\n')
        f.write('</qresource>\n</RCC>\n')


if __name__ == "__main__":
    main()

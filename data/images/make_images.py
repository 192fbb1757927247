#!/usr/bin/env python3
"""Makes the program's icons and pictures as small SVG files (icons/<NAME>.svg, bitmaps/<NAME>.svg)
and writes the resource list src/core/util/uImages.qrc. Run it again after changing the list of names.

The command icons come from the Breeze icon theme (Debian package breeze-icon-theme, LGPL-3.0-or-later,
see icons/BREEZE-COPYRIGHT.txt and
BREEZE-LICENSE.txt), chosen for each image key by what its commands do (ICON_THEME below);
the copies are kept in the repository, so the build does not need the package. A key without a theme
icon gets a drawn square with its letters. The program's own icon (bitmaps/APPICON.svg) and the other
pictures are drawn here."""
import hashlib
import os
import shutil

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

# The theme's icon for each key: Breeze names, looked up among its 22-pixel icons first.
ICON_THEME = {
    "DEFAULT": "document-properties", "ABOUT": "help-about", "ACTDIRCLOSE": "folder-blue", "ACTDIRDEL": "folder-red",
    "ACTDIROPEN": "folder-open", "ACTELEMENT": "text-x-generic", "ACTELEMENTDEL": "entry-delete",
    "ACTMON": "view-list-text", "ADMIN": "user-group-properties", "ALIGNCENTER": "format-justify-center",
    "ALIGNLEFT": "format-justify-left", "ALIGNRIGHT": "format-justify-right", "AUTOCOLWIDTH": "gnumeric-column-size",
    "CALC": "accessories-calculator", "CALENDAR": "view-calendar", "CHECKALL": "edit-select-all",
    "CHECKANALIT": "kt-check-data", "CHECKNONE": "edit-select-none", "CHECKOPL": "view-financial-transfer-reconcile",
    "COLSETUP": "view-choose", "COPY": "edit-copy", "CUSTOMIZE": "configure-toolbars", "CUT": "edit-cut",
    "DELETE": "edit-delete", "DETAILINFO": "documentinfo", "DIRCLOSE": "folder", "DIRDEL": "folder-red",
    "DIROPEN": "folder-open", "DIRSORT1": "view-sort-ascending", "DIRSORT2": "view-sort-descending",
    "DIRSORT3": "view-sort-ascending-name", "DIRSORT4": "view-sort-descending-name", "DIRUP": "go-parent-folder",
    "DOCDEL": "edit-delete-remove", "DOCNPOST": "document-edit", "DOCPOST": "dialog-ok-apply",
    "DOCUMENT": "x-office-document", "DOC_DEL": "edit-delete", "DOC_POST": "checkmark", "DOC_REPOST": "view-refresh",
    "DOC_UNDEL": "edit-undo", "DOC_UNPOST": "dialog-cancel", "ELEMENT": "text-plain", "ELEMENTDEL": "edit-delete-remove",
    "ELEMENTGREEN": "flag-green", "ELEMENTRED": "flag-red", "ELTCOPY": "edit-copy", "ELTDELETE": "edit-delete",
    "ELTEDIT": "document-edit", "ELTINSERT": "list-add", "ENTHANDNPOST": "view-financial-transfer-unreconciled",
    "ENTHANDPOST": "view-financial-transfer-reconciled", "ENTPOST": "view-financial-transfer-reconcile",
    "ENTRIES": "view-financial-list", "ENTRIESBYHAND": "entry-edit", "ENTRIESDEL": "entry-delete",
    "ENUM": "format-list-unordered", "ENUMDEL": "list-remove", "ENUMERATOR": "format-list-ordered",
    "ENUMERATORDEL": "edit-table-delete-row", "EXCHECKBI": "view-statistics", "EXCHECKREG": "dialog-ok",
    "EXECUTE": "system-run", "EXITWIN": "application-exit", "FILENEW": "document-new", "FILEOPEN": "document-open",
    "FILESAVE": "document-save", "FILESAVEAS": "document-save-as", "FILL": "color-fill", "FILTERCLEAR": "edit-clear",
    "FILTERFAST": "quickopen", "FILTERSET": "view-filter", "FILTERSUB": "view-list-tree",
    "FILTERSUBCLEAR": "edit-clear-all", "FIND": "edit-find", "FINDFORWARD": "go-down-search", "FLASH": "flash",
    "FLTRUA": "view-financial-budget", "FLTRURL": "view-pim-contacts", "FONTSET": "preferences-desktop-font",
    "GOTOOBJ": "go-jump", "HELPCONTENT": "help-contents", "HELPTOPIC": "help-contextual", "ITOG2SUM": "office-chart-bar",
    "ITOGSUM": "gnumeric-autosum", "JURAO": "view-financial-account-loan", "JURBANK": "view-bank",
    "JURBOOKPRIH": "view-financial-category-income", "JURBOOKRASH": "view-financial-category-expense",
    "JURDOC": "document-multiple", "JURDOCIMP": "document-import", "JURDOV": "view-certificate",
    "JURENT": "view-financial-account", "JURHOPER": "view-pim-journal", "JURKASSA": "view-financial-account-cash",
    "JURMAT": "package", "JURNOM": "view-barcode", "JUROS": "view-financial-account-investment",
    "JURPLPOR": "view-financial-account-checking", "JURSFPRIH": "document-import", "JURSFRASH": "document-export",
    "JURSTHPRIH": "view-financial-account-savings", "JURSTHRASH": "view-financial-budget", "LINK": "link",
    "LIST": "view-list-text", "LOCK": "system-lock-screen", "MARKALL": "edit-select-all", "MERGE": "merge",
    "MONITOR": "utilities-system-monitor", "OPENDEF": "document-open-recent", "PAGESETUP": "document-properties",
    "PASTE": "edit-paste", "PREVIEW": "document-print-preview", "PRINTBUHSPR": "document-print-direct",
    "PRINTER": "document-print", "PRINTERDEF": "printer", "REFACCOUNT": "view-financial-account",
    "REFBDSTRUCT": "database-index", "REFDOCCAT": "folder-documents", "REFERENCE": "x-office-address-book",
    "REFPRINTFORMS": "document-print-frame", "REFREFCAT": "bookmarks", "REFRESH": "view-refresh",
    "REFTREE": "view-list-tree", "REGBI": "view-statistics", "REGELEMENT": "view-list-details", "REGKAG": "view-pim-contacts",
    "REGKAGSVERKA": "view-financial-transfer-reconcile", "REGMAT": "package", "REGNOM": "view-barcode",
    "REGOS": "view-financial-account-investment", "REPORT": "office-report", "REPORT01": "x-office-spreadsheet",
    "RPTADDSECTION": "edit-table-insert-row-below", "RPTCANEDIT": "document-edit", "RPTCLEAR": "edit-clear",
    "RPTCOLWIDTH": "gnumeric-column-size", "RPTCOPY": "edit-copy", "RPTCUT": "edit-cut",
    "RPTDELSECTION": "edit-table-delete-row", "RPTFIXED": "object-locked", "RPTFORMATCELLS": "format-border-style",
    "RPTGRIDVISIBLE": "view-grid", "RPTHVISIBLE": "insert-table", "RPTPASTE": "edit-paste",
    "RPTPASTESPEC": "edit-paste-in-place", "RPTROWHEIGHT": "gnumeric-row-size", "RPTSHOWPB": "document-preview",
    "SCPRIHOD": "view-financial-category-income", "SCRASHOD": "view-financial-category-expense",
    "SCVNPER": "transform-move", "SMARTSEARCH": "edit-find-replace", "TABLEXLS": "x-office-spreadsheet",
    "TECHNICAL": "configure", "TEXTBOLD": "format-text-bold", "TEXTFONT": "font", "TEXTITALIC": "format-text-italic",
    "TEXTSTRIKEOUT": "format-text-strikethrough", "TEXTUNDERLINE": "format-text-underline", "UNDO": "edit-undo",
    "USERMONITOR": "system-users", "WINCASCADE": "window-duplicate", "WINHORIZONT": "view-split-top-bottom",
    "WINVERTIKAL": "view-split-left-right", "ZOOMIN": "zoom-in", "ZOOMOUT": "zoom-out",
    "Z_EX_DELOBJ": "edit-delete-shred", "Z_EX_PD": "run-build", "Z_EX_RECC": "view-time-schedule-calculus",
    "Z_J_VNO": "document-send", "Z_REF_USERS": "system-users", "Z_RPT_TURV": "view-time-schedule",
}

THEME_DIR = "/usr/share/icons/breeze"
THEME_COPYRIGHT = "/usr/share/doc/breeze-icon-theme/copyright"
THEME_LICENCE = "/usr/share/common-licenses/LGPL-3"
THEME_LICENCE_BASE = "/usr/share/common-licenses/GPL-3"   # the LGPL's own terms build on it


def theme_file(name):
    """The theme's SVG of that name, 22-pixel size first; None when the theme has none."""
    for size in ("22", "32", "16", "48"):
        for group in sorted(os.listdir(THEME_DIR)):
            path = os.path.join(THEME_DIR, group, size, name + ".svg")
            if os.path.exists(path):
                return os.path.realpath(path)
    return None


# The program's own icon: a ledger opened on a blue tile, with the plus of the program's name.
APPICON = ('<svg xmlns="http://www.w3.org/2000/svg" width="64" height="64" viewBox="0 0 64 64">'
           '<rect x="2" y="2" width="60" height="60" rx="12" fill="#1565c0"/>'
           '<path d="M10 18 Q21 13 31 18 L31 50 Q21 45 10 50 Z" fill="#ffffff"/>'
           '<path d="M33 18 Q43 13 54 18 L54 50 Q43 45 33 50 Z" fill="#e3f2fd"/>'
           '<g stroke="#90a4ae" stroke-width="1.5">'
           '<line x1="14" y1="25" x2="27" y2="23"/><line x1="14" y1="31" x2="27" y2="29"/>'
           '<line x1="14" y1="37" x2="27" y2="35"/><line x1="37" y1="23" x2="50" y2="25"/>'
           '<line x1="37" y1="29" x2="50" y2="31"/></g>'
           '<circle cx="46" cy="44" r="11" fill="#2e7d32" stroke="#ffffff" stroke-width="2"/>'
           '<path d="M46 37.5 V50.5 M39.5 44 H52.5" stroke="#ffffff" stroke-width="3.5" stroke-linecap="round"/>'
           '</svg>\n')

BITMAPS = {
    "ENTRANCEB": ("#37474f", 400, 240),
}


def app_icon(size, badge="#2e7d32", x=0, y=0):
    """The program's icon at a size and place, its round badge in the given colour."""
    body = APPICON.split(">", 1)[1].rsplit("</svg>", 1)[0].replace('fill="#2e7d32"', f'fill="{badge}"')
    return f'<g transform="translate({x} {y}) scale({size / 64:g})">{body}</g>'


# The pictures of the dialogs: the program's icon beside its name (the configuration dialog) and
# the icon with a red or green badge (the log-in dialog's sign that the password is still to be
# typed or matches).
PICTURES = {
    "LOGOTYPE": ('<svg xmlns="http://www.w3.org/2000/svg" width="160" height="64" viewBox="0 0 160 64">'
                 + app_icon(56, x=2, y=4)
                 + '<text x="64" y="30" font-family="DejaVu Sans" font-size="17" font-weight="bold" fill="#1565c0">Дебетон+</text>'
                 '<text x="64" y="48" font-family="DejaVu Sans" font-size="10" fill="#455a64">бухгалтерия</text></svg>\n'),
    "TRAFFICRED": ('<svg xmlns="http://www.w3.org/2000/svg" width="48" height="48" viewBox="0 0 48 48">'
                   + app_icon(48, badge="#c62828") + '</svg>\n'),
    "TRAFFICGREEN": ('<svg xmlns="http://www.w3.org/2000/svg" width="48" height="48" viewBox="0 0 48 48">'
                     + app_icon(48) + '</svg>\n'),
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
    if not os.path.isdir(THEME_DIR):
        raise SystemExit("the Breeze icon theme is not installed (apt-get install breeze-icon-theme)")
    for n in ICONS:
        target = os.path.join(here, "icons", file_name(n) + ".svg")
        source = theme_file(ICON_THEME[n]) if n in ICON_THEME else None
        if source:
            shutil.copyfile(source, target)
        else:
            with open(target, "w") as f:
                f.write(icon(n))
    shutil.copyfile(THEME_COPYRIGHT, os.path.join(here, "icons", "BREEZE-COPYRIGHT.txt"))
    shutil.copyfile(THEME_LICENCE, os.path.join(here, "icons", "BREEZE-LICENSE.txt"))
    shutil.copyfile(THEME_LICENCE_BASE, os.path.join(here, "icons", "BREEZE-LICENSE-GPL-3.txt"))
    for n, (fill, w, h) in BITMAPS.items():
        with open(os.path.join(here, "bitmaps", n + ".svg"), "w") as f:
            f.write(bitmap(n, fill, w, h))
    for n, picture in PICTURES.items():
        with open(os.path.join(here, "bitmaps", n + ".svg"), "w") as f:
            f.write(picture)
    with open(os.path.join(here, "bitmaps", "APPICON.svg"), "w") as f:
        f.write(APPICON)
    qrc = os.path.join(here, "..", "..", "src", "core", "util", "uImages.qrc")
    with open(qrc, "w") as f:
        f.write('<!DOCTYPE RCC><RCC version="1.0">\n<qresource prefix="/graphics">\n')
        for n in ICONS:
            f.write(f'  <file alias="icons/{n}.svg">../../../data/images/icons/{file_name(n)}.svg</file>\n')
        for n in list(BITMAPS) + list(PICTURES) + ["APPICON"]:
            f.write(f'  <file alias="bitmaps/{n}.svg">../../../data/images/bitmaps/{n}.svg</file>\n')
        f.write('</qresource>\n</RCC>\n')


if __name__ == "__main__":
    main()

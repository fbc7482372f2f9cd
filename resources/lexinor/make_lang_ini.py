#!/usr/bin/env python3
"""Writes lang.ini beside this script: Lexinor's interface texts, English (ENG) and Polish (POL).

The file is read with the system's ANSI code page, so it is written in code page 1250, where
the Polish letters live; English is plain ASCII and reads the same in every code page.
"""
import os

# Key order follows the places the texts appear: list, panel, menus, status bar, Find.
TEXTS = [
    ("ID", "ID", "ID"),
    ("Label", "Label", "Etykieta"),
    ("Value", "Text", "Tekst"),
    ("Apply", "Apply", "Zastosuj"),
    ("Ready", "ready", "gotowy"),
    ("LoadedTable", "character table", "tablica znaków"),
    ("QuestionSaveChanges", "The file has unsaved changes. Save them now?",
     "Plik ma niezapisane zmiany. Czy zapisać je teraz?"),
    ("MenuM_File", "&File", "&Plik"),
    ("MenuM_List", "&List", "&Lista"),
    ("MenuM_Update", "&Update", "&Aktualizacja"),
    ("MenuM_About", "&Help", "Pomo&c"),
    ("Menu_Open", "&Open...", "&Otwórz..."),
    ("Menu_Save", "&Save", "&Zapisz"),
    ("Menu_Exit", "E&xit", "Za&kończ"),
    ("Menu_SaveToFile", "&Export texts to file...", "&Eksportuj teksty do pliku..."),
    ("Menu_LoadFromFile", "&Import texts from file...", "&Importuj teksty z pliku..."),
    ("Menu_Find", "Find", "Znajdź"),
    ("Menu_Update", "Check for &updates...", "Sprawdź &aktualizacje..."),
    ("Menu_About", "&About Lexinor...", "&O programie Lexinor..."),
    ("Info_Loaded", "Language file loaded.", "Plik językowy wczytany."),
    ("Records", "Entries", "Wpisy"),
    ("Info_FileClosed", "File closed.", "Plik zamknięty."),
    ("Error_InvalidSize", "The file cannot be opened, or its size is not valid.",
     "Nie można otworzyć pliku albo jego rozmiar jest nieprawidłowy."),
    ("Error_NotSupported", "This is not a language file.", "To nie jest plik językowy."),
    ("Error_WrongVersion", "This language file is from another game version. Supported:",
     "Ten plik językowy pochodzi z innej wersji gry. Obsługiwane:"),
    ("Info_SaveOK", "File saved.", "Plik zapisany."),
    ("Info_SaveOKNoBackup", "File saved, but no .bak backup of the previous version could be made.",
     "Plik zapisany, ale nie udało się zachować poprzedniej wersji jako kopii .bak."),
    ("Error_SaveFailed", "Saving failed.",
     "Zapis nie powiódł się."),
    ("Error_ProcFailedSize", "Nothing to save: the file holds no texts.",
     "Nie ma czego zapisać: plik nie zawiera tekstów."),
    ("Error_ProcFailedOffset", "Saving failed: an entry points outside the file.",
     "Zapis nie powiódł się: wpis wskazuje poza plik."),
    ("Info_TextSaveOK", "Texts exported.", "Teksty wyeksportowane."),
    ("Working_LoadingText", "Importing texts...", "Importowanie tekstów..."),
    ("Info_LoadingTextOK", "Texts imported.", "Teksty zaimportowane."),
    ("Error_LoadingTextFailed", "Importing texts failed.", "Import tekstów nie powiódł się."),
    ("Info_EntriesChanged", "Entries with a new text", "Wpisy z nowym tekstem"),
    ("Info_RowsNotUsed", "rows not used", "niewykorzystane wiersze"),
    ("Error_LoadingTextUtf8",
     "Importing texts failed: the file is UTF-8 (it starts with a byte-order mark). "
     "Nothing was changed.",
     "Import tekstów nie powiódł się: plik jest w UTF-8 (zaczyna się znacznikiem BOM). "
     "Niczego nie zmieniono."),
    ("Error_LoadingTextLineEnds",
     "Importing texts failed: the lines of the file end in LF, not in CR LF. "
     "Nothing was changed.",
     "Import tekstów nie powiódł się: wiersze pliku kończą się znakiem LF zamiast CR LF. "
     "Niczego nie zmieniono."),
    ("RecordsFound", "Entries found:", "Znalezione wpisy:"),
]


def main():
    lines = []
    for column, section in ((1, "ENG"), (2, "POL")):
        lines.append(f"[{section}]")
        lines += [f"{row[0]}={row[column]}" for row in TEXTS]
        lines.append("")
    path = os.path.join(os.path.dirname(os.path.abspath(__file__)), "lang.ini")
    with open(path, "wb") as out:
        out.write("\r\n".join(lines).encode("cp1250"))


if __name__ == "__main__":
    main()

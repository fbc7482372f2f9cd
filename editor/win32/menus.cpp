/*
 * Puts the translated texts into the menu bar and switches the commands that need a document.
 * Commands are addressed by id wherever they sit in the drop-downs, while drop-down titles have no
 * id of their own here and are addressed by position. Both kinds share one table type, so a
 * table's entries must go to the loop that reads ids the right way.
 */
#include "editor/win32/menus.h"

#include "resources/lexinor/resource_ids.h"

namespace lexinor {
namespace {

struct ItemText {
    int id;
    const char* key;
};

constexpr ItemText kItemTexts[] = {
    {IDM_OPEN, "Menu_Open"},
    {IDM_SAVE, "Menu_Save"},
    {IDM_EXIT, "Menu_Exit"},
    {IDM_FIND, "Menu_Find"},
    {IDM_SAVE_TO_FILE, "Menu_SaveToFile"},
    {IDM_LOAD_FROM_FILE, "Menu_LoadFromFile"},
    {IDM_ABOUT, "Menu_About"},
    {IDM_UPDATE, "Menu_Update"},
};

// Drop-down titles by position; position 3, Language, keeps the resource's texts.
constexpr ItemText kTitleTexts[] = {
    {0, "MenuM_File"}, {1, "MenuM_List"}, {2, "MenuM_Update"}, {4, "MenuM_About"}};

constexpr int kDocumentCommands[] = {IDM_FIND, IDM_SAVE_TO_FILE, IDM_LOAD_FROM_FILE, IDM_SAVE};

}  // namespace

// 48 bytes is the structure's 32-bit layout; a 64-bit build stops here.
static_assert(sizeof(MENUITEMINFOA) == 48);

void SetMenuItemText(HMENU menu, const std::string& text, UINT commandId) {
    MENUITEMINFOA info{};
    info.cbSize = sizeof(info);
    info.fMask = MIIM_TYPE;
    info.fType = MFT_STRING;
    // The field is not const because the structure also serves for reading; setting only reads the
    // text.
    info.dwTypeData = const_cast<char*>(text.c_str());
    SetMenuItemInfoA(menu, commandId, FALSE, &info);
}

void ApplyMenuTexts(HMENU menu, const IniFile& uiText) {
    for (const ItemText& item : kItemTexts) {
        SetMenuItemText(menu, uiText.ReadString(item.key), static_cast<UINT>(item.id));
    }
    for (const ItemText& title : kTitleTexts) {
        const auto position = static_cast<UINT>(title.id);
        // ModifyMenuA replaces the whole entry, not just its text, so the existing drop-down is
        // passed back in to keep it attached to its title.
        const auto dropDown = reinterpret_cast<UINT_PTR>(GetSubMenu(menu, title.id));
        const std::string text = uiText.ReadString(title.key);
        ModifyMenuA(menu, position, MF_BYPOSITION | MF_STRING | MF_POPUP, dropDown, text.c_str());
    }
}

void SetDocumentMenus(HMENU menu, bool enabled) {
    for (const int id : kDocumentCommands) {
        const auto command = static_cast<UINT>(id);
        if (enabled) {
            EnableMenuItem(menu, command, MF_BYCOMMAND | MF_ENABLED);
        } else {
            EnableMenuItem(menu, command, MF_BYCOMMAND | MF_DISABLED);
            // Comes last, so the final state is grayed: dimmed as well as not selectable.
            EnableMenuItem(menu, command, MF_BYCOMMAND | MF_GRAYED);
        }
    }
}

}  // namespace lexinor

/*
 * Builds the editor form for a named family from its layout row; an unknown name gets nullptr and
 * no widget.
 */
#include "editors/editor_layouts.h"
#include "editors/family_editor.h"
#include "editors/family_editor_form.h"

namespace kvr {

FamilyEditor* CreateFamilyEditor(std::string_view editorName, EditorHost& host, QWidget* parent) {
    const EditorLayout* layout = FindEditorLayout(editorName);
    if (!layout)
        return nullptr;
    return new FamilyEditorForm(*layout, host, parent);
}

} // namespace kvr

// Completing a stored certificate: what is locked, and what goes back into
// the record when the editor stores.
#include "cert/EditorFields.h"

#include "cert/PressTable.h"
#include "journal/VU45Proxy.h"

#include <gtest/gtest.h>

namespace cert {
namespace {

// Follows a stored certificate through its editor: a field name picks a control, the control
// decides what of the stored text is shown and locked, and storing compares the shown texts with
// the record. Storing has to leave alone what the user could not or did not change, so the checks
// look at raw values and Modified flags as well as at texts. Table rows take a separate path, from
// a TPressTable into a record. Each case builds its own records, so order does not matter.
TEST(EditorFieldsTest, FieldsWithoutAControlAreNeverShown) {
    for (const char* field : {"MiddleVagon6", "TimeBeginWork", "DateBeginWork", "TimeEndWork", "DateEndWork",
                              "TimeZO", "TMP", "Aching", "OperatorName", "Smena", "BeginInspector",
                              "EndInspector", "NoSuchField"})
        EXPECT_FALSE(EditorControl(field)) << field;
    EXPECT_EQ(EditorControl("Bulk"), TEditorControl::Edit);
    EXPECT_EQ(EditorControl("KPress"), TEditorControl::DropDown);
    EXPECT_EQ(EditorControl("LocoSeries"), TEditorControl::Loco);
    EXPECT_EQ(EditorControl("Way"), TEditorControl::Static);
    // Pins the length of the name list, so adding or removing an editor field means changing this
    // number too.
    EXPECT_EQ(EditorFieldNames().size(), 29u);
}

TEST(EditorFieldsTest, WhatEachControlShowsOfAStoredText) {
    const std::vector<std::string> items = {"0,33", "0,5"};
    const struct {
        TEditorControl Control;
        const char* Text;
        bool Locked;
        int Selection;
        bool AsLabel;
    } cases[] = {
        {TEditorControl::Edit, "", false, -1, false},
        {TEditorControl::Edit, "3600", true, -1, false},
        {TEditorControl::Static, "28", false, -1, false},
        {TEditorControl::DropDown, "", false, -1, false},
        {TEditorControl::DropDown, "0,5", true, 1, false},
        // A stored entry the settings no longer list stays open to choose.
        {TEditorControl::DropDown, "0,45", false, -1, false},
        {TEditorControl::Loco, "", false, -1, false},
        {TEditorControl::Loco, "2ТЭ10М", true, -1, true},
    };
    for (const auto& c : cases) {
        // Selection is the zero-based place in items, so "0,5" gives 1 and an unlisted or empty
        // text gives -1. Text comes back unchanged even when the drop-down has no such entry.
        const TEditorValue v = LoadValue(c.Control, c.Text, items);
        EXPECT_EQ(v.Text, c.Text);
        EXPECT_EQ(v.Locked, c.Locked) << c.Text;
        EXPECT_EQ(v.Selection, c.Selection) << c.Text;
        EXPECT_EQ(v.AsLabel, c.AsLabel) << c.Text;
    }
}

TEST(EditorFieldsTest, StoringSetsOnlyWhatChangedAndKeepsLockedValuesExact) {
    journal::TVU45Proxy record;
    record.SetUnit(1);  // MPa: a stored pressure is shown rounded
    // Writing the rounded text back would lose the stored 5.27, so a shown text equal to the
    // record's own FieldText has to count as no change.
    record.SetStoredValue("PressureGo", std::string("5.27"));
    record.SetStoredValue("TimeBeginWork", std::string("08:10:00"));
    record.SetStoredValue("MiddleVagon6", std::string("12345678"));
    record.SetStoredValue("LocoSeries", std::string("2ТЭ10М"));
    record.SetStoredValue("KPress", std::string("0,012 / 0,9"));
    // Whatever the setup did to the flags is dropped here, so a Modified flag seen below comes
    // from StoreEditedFields.
    record.ClearModified();

    const std::vector<std::pair<std::string, std::string>> shown = {
        {"PressureGo", record.FieldText("PressureGo")},
        {"LocoSeries", "2ТЭ10М"},
        {"Bulk", "3600"},
        {"EndVagon", ""},
        // The settings no longer list the stored slope: its box shows blank.
        {"KPress", ""},
        // Fields the editor has no control for are never written.
        {"TimeBeginWork", "23:59"},
        {"MiddleVagon6", ""},
    };
    // The result counts the fields set: of the seven pairs only Bulk differs in a way that may be
    // written, hence 1.
    EXPECT_EQ(StoreEditedFields(record, shown), 1);
    EXPECT_EQ(record.GetField(record.FieldIndex("PressureGo")).Value, "5.27");
    EXPECT_FALSE(record.GetField(record.FieldIndex("PressureGo")).Modified);
    EXPECT_EQ(record.FieldText("Bulk"), "3600");
    EXPECT_TRUE(record.GetField(record.FieldIndex("Bulk")).Modified);
    // An empty box over a field without a value leaves it without one; no empty string is stored.
    EXPECT_FALSE(record.GetField(record.FieldIndex("EndVagon")).Value);
    EXPECT_EQ(record.FieldText("KPress"), "0,012 / 0,9");
    EXPECT_EQ(record.GetField(record.FieldIndex("TimeBeginWork")).Value, "08:10:00");
    EXPECT_EQ(record.GetField(record.FieldIndex("MiddleVagon6")).Value, "12345678");
}

TEST(EditorFieldsTest, TypedTableRowsGoOnlyIntoARecordWithoutRows) {
    TPressTable table({"5,5", "6"});
    table.BeginEdit(0);
    ASSERT_TRUE(table.SetEditText(0, "12"));

    journal::TVU45Proxy empty;
    // The row "6" has no axle count and is left out, so one row is added: 12 axles at 5,5 give 66.
    EXPECT_EQ(StoreEditedTable(empty, false, table), 1);
    ASSERT_EQ(empty.TableRowCount(), 1);
    EXPECT_EQ(empty.TableRow(0)->PressOs, "5,5");
    EXPECT_EQ(empty.TableRow(0)->EnterOs, "12");
    EXPECT_EQ(empty.TableRow(0)->PressBlock, "66");
    EXPECT_TRUE(empty.TableChanged);

    journal::TVU45Proxy stored;
    stored.LoadTableRow({"6", "40", "240"});
    // The record's own row wins: nothing is added, and TableChanged stays false although the table
    // holds a typed count.
    EXPECT_EQ(StoreEditedTable(stored, true, table), 0);
    EXPECT_EQ(stored.TableRowCount(), 1);
    EXPECT_FALSE(stored.TableChanged);
}

}  // namespace
}  // namespace cert

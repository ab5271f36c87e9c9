/*
 * Checks the entries of the school and school-year pick lists: the text they display, their dates
 * when new, their sort order, and the functions that free the entries and empty the list.
 */
#include "dataaccess/SISPickList.h"

#include <gtest/gtest.h>

#include "support/TestSupport.h"
#include "utility/LUTEntry.h"
#include "utility/XVector.h"

namespace {

TEST(SISPickList, SchoolDisplaysNameThenIdInBrackets)
{
    const SISSchoolListEntry school("0042", "North High");
    EXPECT_EQ("North High (0042)", ToStd(school.display));
}

TEST(SISPickList, NewSchoolYearHasNoDates)
{
    SISSchoolYear year("27", "* 2026(2026-27)");
    EXPECT_EQ(XDate::kNull, year.startDate.DayNumber());
    EXPECT_EQ(XDate::kNull, year.EndDay().DayNumber());
}

TEST(SISPickList, SchoolYearsSortByIdBytesNotNumbers)
{
    XVector years(1, CompareSchoolYearById);
    // Added out of order, so the comparer has to place them. Bytes decide: "100" comes before
    // "2010" because '1' is below '2', and "9" comes last.
    for (const char* id : {"9", "2011", "10", "2010", "100"}) {
        years.Add(new SISSchoolYear(id, ""));
    }
    std::string order;
    for (int i = 0; i < years.Count(); ++i) {
        order += ToStd(years.Get<SISSchoolYear>(i)->id) + " ";
    }
    EXPECT_EQ("10 100 2010 2011 9 ", order);
    DeleteSchoolYears(&years);
}

TEST(SISPickList, DeleteSkipsNullEntriesAndEmptiesTheList)
{
    XVector years(1);
    years.Append(new SISSchoolYear("1", "a"));
    years.Append(nullptr);
    years.Append(new SISSchoolYear("2", "b"));
    DeleteSchoolYears(&years);
    EXPECT_EQ(0, years.Count());
    // The list gives up its storage too, not just its entries.
    EXPECT_EQ(0, years.Capacity());

    // The same with a comparer set and the null entry first.
    XVector schools(1, CompareByText);
    schools.Append(nullptr);
    schools.Append(new SISSchoolListEntry("1", "a"));
    DeleteSchoolListEntries(&schools);
    EXPECT_EQ(0, schools.Count());
}

}  // namespace

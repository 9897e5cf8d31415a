#include "ZrFormatNamed.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
struct FNamedCase
{
	const TCHAR* Template;
	// Name=value pairs added in order; null ends the list.
	const TCHAR* Args[6];
	const TCHAR* Expected;
};

const FNamedCase Cases[] = {
    {TEXT("Hello %Name%!"), {TEXT("Name"), TEXT("Bob")}, TEXT("Hello Bob!")},
    {TEXT("Hello %Name%!"), {TEXT("NAME"), TEXT("Bob")}, TEXT("Hello Bob!")},
    {TEXT("x %Missing% y"), {}, TEXT("x %Missing% y")},
    {TEXT("rate 50%"), {}, TEXT("rate 50%")},
    {TEXT("a %b"), {}, TEXT("a %b")},
    {TEXT("a %b"), {TEXT("b"), TEXT("B!")}, TEXT("a B!")},
    {TEXT("100%% sure"), {}, TEXT("100%% sure")},
    {TEXT("100%% sure"), {TEXT(""), TEXT("-")}, TEXT("100- sure")},
    {TEXT(""), {TEXT("a"), TEXT("b")}, TEXT("")},
    {TEXT("no placeholders"), {TEXT("a"), TEXT("b")}, TEXT("no placeholders")},
    // An empty value appends nothing.
    {TEXT("[%x%]"), {TEXT("x"), TEXT("")}, TEXT("[]")},
    // The newest value under a repeated name wins.
    {TEXT("%n%"), {TEXT("n"), TEXT("old"), TEXT("N"), TEXT("new")}, TEXT("new")},
    {TEXT("%a%%b%"), {TEXT("a"), TEXT("1"), TEXT("b"), TEXT("2")}, TEXT("12")},
    {TEXT("%a%b%c%"), {TEXT("a"), TEXT("1"), TEXT("c"), TEXT("3")}, TEXT("1b3")},
    // Values are not searched for placeholders again.
    {TEXT("%a%"), {TEXT("a"), TEXT("%b%"), TEXT("b"), TEXT("no")}, TEXT("%b%")},
    {TEXT("%"), {}, TEXT("%")},
    {TEXT("%%"), {}, TEXT("%%")},
    {TEXT("%%%"), {}, TEXT("%%%")},
    {TEXT("caf\u00e9 %\u00c9%"), {TEXT("\u00e9"), TEXT("x")}, TEXT("caf\u00e9 %\u00c9%")},
};

class FormatNamedTest : public ::testing::TestWithParam<FNamedCase>
{
};

TEST_P(FormatNamedTest, Fills)
{
	const FNamedCase& Case = GetParam();
	TMultiMap<FString, FString> Args;
	for (INT i = 0; i + 1 < 6 && Case.Args[i]; i += 2)
		Args.Add(Case.Args[i], Case.Args[i + 1]);
	const FString Result = appFormat(FString(Case.Template), Args);
	EXPECT_EQ(std::u16string(*Result), std::u16string(Case.Expected)) << appToAnsi(Case.Template);
	// The empty result is the empty string, not a lone terminator.
	EXPECT_EQ(Result.Num() == 0, Result.Len() == 0);
}

INSTANTIATE_TEST_SUITE_P(Table, FormatNamedTest, ::testing::ValuesIn(Cases));
} // namespace

// A script that doubles a string until it stops growing: the doubling that
// would pass the string length cap is refused with one script warning, and
// the script goes on to its end with the string at its last length.
#include "CallsTestSupport.h"
#include "NativeNumbers.h"

#include <string>

using namespace SkCallsTest;

namespace
{
class ScriptStringCap : public FScriptOn
{
};

// Every line logged while it lives, warnings let through as in a started
// program.
struct FCapLog : public FOutputDevice
{
	std::string Text;
	FOutputDevice* Saved = GLog;
	UBOOL SavedSys = GSysCreated;
	FCapLog()
	{
		GLog = this;
		GSysCreated = 1;
	}
	~FCapLog()
	{
		GLog = Saved;
		GSysCreated = SavedSys;
	}
	FCapLog(const FCapLog&) = delete;
	FCapLog& operator=(const FCapLog&) = delete;
	void Serialize(const TCHAR* V, EName) override { Text += Narrow(V) + "\n"; }
};
} // namespace

TEST_F(ScriptStringCap, DoublingAStringEndsWithOneWarningAtTheCap)
{
	FScriptClassBuilder B(TEXT("SkStringCap"), *Unique(TEXT("StringCap")), UCallsDoomable::StaticClass());
	UFunction* F = B.AddFunction(TEXT("Doubling"));
	B.AddReturn(F, FSkType::Int());
	UProperty* S = B.AddLocal(F, TEXT("S"), FSkType::String());
	UProperty* Old = B.AddLocal(F, TEXT("Old"), FSkType::Int());
	{
		// S = "x"; do { Old = Len(S); S = S $ S; } until (Len(S) == Old);
		// return Len(S);
		FScriptAssembler A;
		const FSkLabel Loop = A.NewLabel(), End = A.NewLabel();
		A.Token(EX_Let).LocalVar(S).StringConst(TEXT("x"));
		A.Bind(Loop);
		A.Token(EX_Let).LocalVar(Old).Native(N_Len).LocalVar(S).EndParms();
		A.Token(EX_Let).LocalVar(S).Native(N_Concat_StringString).LocalVar(S).LocalVar(S).EndParms();
		A.JumpIfNot(End).Native(N_NotEqual_IntInt).Native(N_Len).LocalVar(S).EndParms().LocalVar(Old).EndParms();
		A.Jump(Loop);
		A.Bind(End).Token(EX_Return).Native(N_Len).LocalVar(S).EndParms();
		A.Token(EX_Return).Nothing().Token(EX_EndOfScript);
		ASSERT_TRUE(B.SetCode(F, A)) << Narrow(B.GetError());
	}
	ASSERT_TRUE(B.Finish()) << Narrow(B.GetError());
	UObject* Obj = Make(B.GetClass());
	for (UBOOL Decoded : {UBOOL(0), UBOOL(1)})
	{
		SCOPED_TRACE(Decoded ? "decoded form" : "token handlers");
		FCapLog Log;
		INT Len = -1;
		ProcessEventWith(Decoded, Obj, F, &Len);
		EXPECT_EQ(Len, INT(SCRIPT_MAX_STRING_LEN));
		size_t Warnings = 0;
		for (size_t At = Log.Text.find("refused"); At != std::string::npos; At = Log.Text.find("refused", At + 1))
			Warnings++;
		EXPECT_EQ(Warnings, 1u) << Log.Text;
		EXPECT_NE(Log.Text.find("Concatenation ($) refused: its string of 33554432 characters would pass the string "
		                        "length cap of 16777216"),
		          std::string::npos)
		    << Log.Text;
	}
}

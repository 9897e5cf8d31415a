// The download fixture: the package "NetFixture" (ServerOnly/NetFixture.q),
// which only a server has (the server's ini adds the ServerOnly folder to
// its Paths and names the package in ServerPackages), so a client that
// joins must download it. Its compressed form NetFixture.q.qz2 sits beside
// it for the HTTP download. Every class is one block of MakeNetFixtureClasses.
// "Hostile/NetFixture.q" is what a hostile server would send in its place:
// a player controller class whose ClientMessage takes eight parameters,
// which the loader refuses.
#include "ContentBuilder.h"
#include "Engine.h"
#include "ScriptKit.h"
#include "ScriptWriting.h"

namespace
{
UBOOL MakeNetFixtureClasses(FString& Error)
{
	guard(MakeNetFixtureClasses);
	const TCHAR* Pkg = TEXT("NetFixture");
	{
		// NetFixtureInfo: a plain actor class, the package's first content.
		FScriptClassBuilder B(Pkg, TEXT("NetFixtureInfo"), AActor::StaticClass());
		B.AddProperty(TEXT("FixtureValue"), FSkType::Int());
		if (!appFinishScriptClass(B, Error))
			return 0;
	}
	{
		// NetFixtureActor: replicated to dumb proxies; every half second it
		// steps, raises Counter and pings the test game's player controllers
		// ("ClientPing %i" on the client, "Counter=%i" after each update).
		UPackage* Game = FindObject<UPackage>(nullptr, TEXT("TestGame"));
		UClass* Controller = Game ? FindObject<UClass>(Game, TEXT("TestPlayerController")) : nullptr;
		if (!Controller)
		{
			Error = TEXT("NetFixtureActor: no TestGame.TestPlayerController");
			return 0;
		}
		if (!appMakeNetActorClass(Pkg, TEXT("NetFixtureActor"), ROLE_DumbProxy, Controller, Error))
			return 0;
	}
	return 1;
	unguard;
}
} // namespace

UBOOL appGenerateNetFixture(const FContentContext& Context)
{
	guard(appGenerateNetFixture);
	UPackage* Pkg = FindObject<UPackage>(nullptr, TEXT("NetFixture"));
	FString Error;
	if (!Pkg || !FindObject<UClass>(Pkg, TEXT("NetFixtureInfo")))
	{
		if (!MakeNetFixtureClasses(Error))
		{
			Context.Report->Logf(TEXT("NetFixture: %s"), *Error);
			return 0;
		}
		Pkg = FindObject<UPackage>(nullptr, TEXT("NetFixture"));
	}
	if (!Pkg || !Context.MakeFolder(TEXT("ServerOnly")) ||
	    !appSaveGeneratedPackage(Context, Pkg, TEXT("ServerOnly/NetFixture.q"), RF_Public))
		return 0;
	// The compressed form beside it: Copy's compression appends ".qz2".
	const FString Plain = Context.Path(TEXT("ServerOnly/NetFixture.q"));
	if (Context.FileManager->Copy(*Plain, *Plain, 1, 0, 0, FILECOPY_Compress) != COPY_OK)
	{
		Context.Report->Logf(TEXT("NetFixture: could not compress %s"), *Plain);
		return 0;
	}
	Context.Report->Logf(TEXT("Wrote ServerOnly/NetFixture.q%s"), COMPRESSED_EXTENSION);
	return 1;
	unguard;
}

UBOOL appGenerateHostileNetFixture(const FContentContext& Context)
{
	guard(appGenerateHostileNetFixture);
	// Held under a name of its own here (the real NetFixture is loaded in
	// this process); the file is named as the package it stands in for.
	const TCHAR* Pkg = TEXT("NetFixtureWide");
	UPackage* Package = FindObject<UPackage>(nullptr, Pkg);
	if (!Package || !FindObject<UClass>(Package, TEXT("WideMessages")))
	{
		UClass* Super = nullptr;
		for (TObjectIterator<UFunction> It; It && !Super; ++It)
			if (appStricmp(It->GetName(), TEXT("ClientMessage")) == 0 && It->GetOuter()->IsA(UClass::StaticClass()) &&
			    It->GetOuter()->GetOuter() && appStricmp(It->GetOuter()->GetOuter()->GetName(), TEXT("Engine")) == 0)
				Super = static_cast<UClass*>(It->GetOuter());
		if (!Super)
		{
			Context.Report->Logf(TEXT("Hostile NetFixture: no engine class declares ClientMessage"));
			return 0;
		}
		FScriptClassBuilder B(Pkg, TEXT("WideMessages"), Super);
		UFunction* F = B.AddFunction(TEXT("ClientMessage"), 0);
		for (INT i = 0; i < 8; i++)
			B.AddParm(F, *FString::Printf(TEXT("P%i"), i), FSkType::Int());
		FScriptAssembler A;
		A.Token(EX_Return).Nothing().Token(EX_EndOfScript);
		FString Error;
		if (!B.SetCode(F, A) || !appFinishScriptClass(B, Error))
		{
			Context.Report->Logf(TEXT("Hostile NetFixture: %s%s"), *B.GetError(), *Error);
			return 0;
		}
		Package = FindObject<UPackage>(nullptr, Pkg);
	}
	if (!Package || !Context.MakeFolder(TEXT("Hostile")) ||
	    !appSaveGeneratedPackage(Context, Package, TEXT("Hostile/NetFixture.q"), RF_Public))
		return 0;
	return 1;
	unguard;
}

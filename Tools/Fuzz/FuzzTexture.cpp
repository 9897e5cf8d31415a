// libFuzzer target over texture, palette and font loading: every input is
// written as a package file and loaded whole through the Engine classes
// (Serialize and PostLoad with their load checks); each texture that loads
// then hands every mip to a buffer of its size in the device's formats,
// block formats are decoded, fonts look glyphs up and palettes match
// colours. Nothing that passed the checks may read or write out of bounds.
// PackageDump's independent texture reader reads the same bytes. The
// procedural textures of "Fire" are registered too: one that loads steps a
// few times under a client and takes the editor's mouse calls.
#include "Engine.h"
#include "FuzzSupport.h"
#include "PackageDump.h"
#include "ZrProceduralTextures.h"

#include <stdint.h>

#include <vector>

namespace
{
FFileManagerLinux GFuzzFiles;
ZrFuzz::FFuzzFile GFuzzFile;

// The client a procedural texture's steps need.
class UFuzzTextureClient : public UClient
{
	DECLARE_CLASS(UFuzzTextureClient, UClient, CLASS_Transient, FuzzTexture)
public:
	UFuzzTextureClient() {}
};

void RegisterTextureClasses()
{
	RegisterEngineClasses();
	RegisterProceduralTexturesClasses();
	UFractalTexture::ReseedRandomBytes(1);
	UClient* Client = ConstructObject<UFuzzTextureClient>(UFuzzTextureClient::StaticClass(), UObject::GetTransientPackage());
	Client->AddToRoot();
	UTexture::__Client = Client;
}

void ExerciseFractal(UFractalTexture& T)
{
	for (INT i = 0; i < 3; i++)
		T.ConstantTimeTick();
	T.MousePosition(1, 3.5f, 2.5f);
	T.MousePosition(1, 9.5f, 7.5f);
	T.MousePosition(0, 9.5f, 7.5f);
	T.Click(1, 1.f, 1.f);
	T.Click(2, 1.f, 1.f);
	T.TouchTexture(2, 3, 200.f);
	T.Tick(0.1f);
}

void Exercise(UTexture& T)
{
	FBaseTexture* Base = T.GetRenderInterface();
	FTexture* Tex = Base ? Base->GetTextureInterface() : nullptr;
	if (!Tex)
		return;
	Tex->GetFirstMip();
	for (INT m = 0; m < T.Mips.Num(); m++)
	{
		const INT W = T.Mips(m).USize, H = T.Mips(m).VSize;
		std::vector<BYTE> Out(size_t(appTextureMipBytes(TEXF_RGBA8, W, H)) + 64, 0);
		Tex->GetTextureData(m, Out.data(), W * 4, TEXF_RGBA8, 0);
		Tex->GetTextureData(m, Out.data(), W * 4, TEXF_RGBA8, 1);
		if (appIsDXTFormat(T.Format))
		{
			std::vector<BYTE> Blocks(size_t(appDXTBytes(T.Format, W, H)) + 64, 0);
			Tex->GetTextureData(m, Blocks.data(), appTextureRowBytes(T.Format, std::max(W, 4)) * 4, T.Format, 0);
			BYTE* Decoded = nullptr;
			T.ConvertDXT(m, 1, 0, &Decoded);
			appFree(Decoded);
		}
		Tex->GetRawTextureData(m);
		Tex->UnloadRawTextureData(m);
	}
	T.Get(1.0, nullptr);
	if (UFractalTexture* F = Cast<UFractalTexture>(&T))
		ExerciseFractal(*F);
}
} // namespace

IMPLEMENT_CLASS(UFuzzTextureClient)

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
	ZrFuzz::StartObjects(GFuzzFiles, GFuzzFile, "zrfuzztexture", "FuzzTexture.qtx", &RegisterTextureClasses);
	return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
	if (Size > (1u << 24))
		return 0;
	const UBOOL Fatal = ZrFuzz::LoadPackageInput(
	    GFuzzFile, Data, Size,
	    [](UObject* Obj)
	    {
		    if (UTexture* T = Cast<UTexture>(Obj))
			    Exercise(*T);
		    else if (UPalette* P = Cast<UPalette>(Obj))
			    P->BestMatch(FColor(1, 2, 3, 4), 0);
		    else if (UFont* F = Cast<UFont>(Obj))
		    {
			    const FFontCharacter* Glyph;
			    UTexture* Page;
			    for (INT c = 0; c < 300; c += 7)
				    F->GetGlyph(TCHAR(c), Glyph, Page);
		    }
	    },
	    [&]
	    {
		    FPackageDump Dump;
		    Dump.PackageName = TEXT("FuzzTexture");
		    Dump.Read(Data, static_cast<INT>(Size));
		    FStringOutputDevice Text;
		    Dump.DumpTextures(Data, static_cast<INT>(Size), Text);
	    });
	if (Fatal)
		abort();
	return 0;
}

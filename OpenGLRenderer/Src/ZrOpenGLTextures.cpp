// The texture kind of the resource cache: plain, block-compressed, cube-map
// and composite uploads, and the render interface's texture cache and
// binding.
//
// Every buffer handed to GL holds the whole mip it describes: raw data is
// used only when the source vouches for its size, converted data goes into
// a zeroed buffer of the mip's size, and formats narrower than four bytes a
// texel are converted (or refused), never read as four-byte texels.
#include "OpenGLDrv.h"
#include "ZrTexture.h"

#include <algorithm>

namespace
{
typedef UOpenGLRenderDevice GL;

// These are the formats handed to GL as blocks when the S3TC extension is there; without it
// UploadMips decodes them to four-byte texels.
UBOOL IsCompressed(INT Format)
{
	return Format == TEXF_DXT1 || Format == TEXF_DXT3 || Format == TEXF_DXT5;
}

// Whatever is neither DXT1 nor DXT3 comes out as DXT5, so a caller must have passed the format
// through IsCompressed first, as UploadMips does with its S3TC flag.
GLenum CompressedFormat(INT Format)
{
	return Format == TEXF_DXT1   ? GL_COMPRESSED_RGBA_S3TC_DXT1_EXT
	       : Format == TEXF_DXT3 ? GL_COMPRESSED_RGBA_S3TC_DXT3_EXT
	                             : GL_COMPRESSED_RGBA_S3TC_DXT5_EXT;
}

// The format a source is uploaded in: palettised, 32-bit raw, grey and
// 16-bit grey data become TEXF_RGBA8; the block formats and TEXF_RGBA8 stay;
// anything else cannot be uploaded (TEXF_NODATA).
INT UploadFormatOf(INT SourceFormat)
{
	switch (SourceFormat)
	{
	case TEXF_P8:
	case TEXF_RAW32:
	case TEXF_G16:
	case TEXF_L8:
	case TEXF_RGBA8:
		return TEXF_RGBA8;
	case TEXF_DXT1:
	case TEXF_DXT3:
	case TEXF_DXT5:
		return SourceFormat;
	// TEXF_RAW16 and TEXF_RAW24 end here too. Cache then uploads no level for such a source, so
	// TEXF_NODATA must not reach UploadMips.
	default:
		return TEXF_NODATA;
	}
}

// Both minification filters read mipmaps, so the texture is complete for GL only if each level up
// to GL_TEXTURE_MAX_LEVEL exists. Cache therefore sets that limit from the count UploadMips
// returns.
void SetMinFilter(GLenum Target, UOpenGLRenderDevice* RenDev)
{
	GL::glTexParameteri(Target, GL_TEXTURE_MIN_FILTER,
	                    RenDev->UseTrilinear ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR_MIPMAP_NEAREST);
	GL::glTexParameteri(Target, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
}

// The four-byte texels of one mip of a source in Scratch (zeroed first),
// decoded from a block format or converted by the source.
void ConvertedMip(FTexture* Source, INT Mip, INT W, INT H, TArray<BYTE>& Scratch)
{
	Scratch.Empty();
	Scratch.AddZeroed(W * H * 4);
	const INT SourceFormat = Source->GetFormat();
	if (IsCompressed(SourceFormat))
	{
		// Block data is decoded by the UTexture behind the source. If there is none, or the
		// decoded mip is of another size, Scratch stays zeroed and the level uploads as
		// transparent black.
		UTexture* Texture = Cast<UTexture>(Source->GetUTexture());
		if (!Texture)
			return;
		BYTE* Out = nullptr;
		// ConvertDXT hands back a buffer through Out, which has to be released here with appFree
		// whether or not its texels were used.
		Texture->ConvertDXT(Mip, 1, 0, &Out);
		if (Out)
		{
			const FMipmap* M = Texture->Mips.IsValidIndex(Mip) ? &Texture->Mips(Mip) : nullptr;
			// The decoded buffer is the mip's own size.
			if (M && std::max(M->USize, 1) == W && std::max(M->VSize, 1) == H)
				appMemcpy(Scratch.GetData(), Out, SIZE_T(W) * H * 4);
			appFree(Out);
		}
		return;
	}
	Source->GetTextureData(Mip, Scratch.GetData(), W * 4, TEXF_RGBA8, 0);
}
} // namespace

// Gives whole bytes for one texel, or 0 for a format not listed. DXT1 takes half a byte and cannot
// be expressed here, so CalculateFootprint handles it before asking.
INT appOpenGLBytesPerTexel(INT Format)
{
	switch (Format)
	{
	case TEXF_P8:
	case TEXF_DXT3:
	case TEXF_DXT5:
	case TEXF_L8:
		return 1;
	case TEXF_RAW32:
	case TEXF_RGBA8:
		return 4;
	case TEXF_RAW16:
	case TEXF_G16:
		return 2;
	case TEXF_RAW24:
		return 3;
	default:
		return 0;
	}
}

FOpenGLTexture::~FOpenGLTexture() noexcept(false)
{
	// The render interface keeps a plain pointer to the texture it reads from, which would dangle
	// after this object is gone.
	if (RenDev && RenDev->RenderInterface && RenDev->RenderInterface->ReadTarget == this)
		RenDev->RenderInterface->ReadTarget = nullptr;
	// The entry points are function pointers that may not have been loaded, so each is tested
	// before the call. The framebuffer goes before the renderbuffer and texture attached to it.
	if (FramebufferName && GL::glDeleteFramebuffersEXT)
		GL::glDeleteFramebuffersEXT(1, &FramebufferName);
	if (DepthStencilName && GL::glDeleteRenderbuffersEXT)
		GL::glDeleteRenderbuffersEXT(1, &DepthStencilName);
	FramebufferName = DepthStencilName = 0;
	if (TextureName && GL::glDeleteTextures)
		GL::glDeleteTextures(1, &TextureName);
	TextureName = 0;
}

// Estimates the video memory from the cached shape, starting at the first uploaded mip. A 256x256
// DXT1 texture counts 32768 bytes for its top level, the same in RGBA8 262144. A side shifted down
// to 0 makes its level count nothing.
INT FOpenGLTexture::CalculateFootprint()
{
	SQWORD Bytes = 0;
	for (INT i = 0; i < CachedNumMips && i < 31; i++)
	{
		const SQWORD Texels = SQWORD(CachedWidth >> i) * (CachedHeight >> i);
		Bytes += CachedFormat == TEXF_DXT1 ? Texels / 2 : Texels * appOpenGLBytesPerTexel(CachedFormat);
	}
	if (IsCubemap)
		Bytes *= 6;
	// The sum is kept in 64 bits because six 16384x16384 RGBA8 faces come to over six thousand
	// million bytes; the result is held at MAXINT rather than wrapping negative.
	return INT(std::min<SQWORD>(Bytes, MAXINT));
}

// Uploads source mips FirstMip to NumMips - 1 as GL levels counted from 0, and returns how many
// were made. The texture must already be bound, and Target is either GL_TEXTURE_2D or one cube
// face. Each mip is taken raw if the source offers it in a fitting format, else converted or
// zero-filled.
INT FOpenGLTexture::UploadMips(FTexture* Source, GLenum Target, INT FirstMip, INT NumMips, INT UploadFormat,
                               UBOOL ForceCompressed, UBOOL IsFace)
{
	guard(FOpenGLTexture::UploadMips);
	const INT W = Source->GetWidth(), H = Source->GetHeight();
	const UBOOL S3TC = IsCompressed(UploadFormat) && GL::SUPPORTS_GL_EXT_texture_compression_s3tc;
	TArray<BYTE> Scratch;
	INT Uploaded = 0;
	// The bound of 31 keeps the shifts of W and H within a 32-bit integer.
	for (INT i = FirstMip; i < NumMips && i < 31; i++)
	{
		const INT w = std::max(W >> i, 1), h = std::max(H >> i, 1);
		// The first used mip always uploads: the size limits apply from the
		// second (a 1x1 or N x 1 texture would otherwise have no level).
		if (i > FirstMip)
		{
			// Block-compressed chains stop before a side falls under one 4x4 block: 16x16 gives
			// the levels 16, 8 and 4. Uncompressed 2-D chains stop before a side reaches 1, so
			// 16x16 gives 16, 8, 4 and 2, while cube faces go on to the last mip.
			if (S3TC && ((W >> i) < 4 || (H >> i) < 4))
				break;
			if (!S3TC && !IsFace && ((W >> i) <= 1 || (H >> i) <= 1))
				break;
		}
		const INT Level = i - FirstMip;
		if (S3TC)
		{
			const SQWORD Bytes = appDXTBytes(UploadFormat, w, h);
			// Raw blocks can be passed on as they are only if the source is in the upload format
			// itself. Otherwise the level gets zeroed blocks of the right byte count, so GL has a
			// full buffer to read.
			const void* Data = Source->GetFormat() == UploadFormat ? Source->GetRawTextureData(i) : nullptr;
			if (!Data)
			{
				Scratch.Empty();
				Scratch.AddZeroed(INT(Bytes));
				Data = Scratch.GetData();
			}
			GL::glCompressedTexImage2DARB(Target, Level, CompressedFormat(UploadFormat), w, h, 0, GLsizei(Bytes),
			                              Data);
		}
		else
		{
			const void* Data = nullptr;
			if (Source->GetFormat() == TEXF_RGBA8)
				Data = Source->GetRawTextureData(i);
			if (!Data)
			{
				ConvertedMip(Source, i, w, h, Scratch);
				Data = Scratch.GetData();
			}
			GL::glTexImage2D(Target, Level, ForceCompressed ? GL_COMPRESSED_RGBA_ARB : GL_RGBA, w, h, 0, GL_BGRA,
			                 GL_UNSIGNED_BYTE, Data);
		}
		// Data may still point into the source's raw mip, so it can be unloaded only after the GL
		// call has copied it.
		Source->UnloadRawTextureData(i);
		Uploaded++;
	}
	return Uploaded;
	unguard;
}

// Keeps a composite texture up to date from its children. A new texture or a changed child count
// rebuilds the whole page; otherwise each child whose revision moved is uploaded alone into its
// own rectangle.
void FOpenGLTexture::CacheComposite(FCompositeTexture* Composite, INT Width, INT Height, INT /*UploadFormat*/,
                                    UBOOL Recreate)
{
	guard(FOpenGLTexture::CacheComposite);
	GL::glBindTexture(GL_TEXTURE_2D, TextureName);
	if (Recreate)
	{
		GL::glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
		GL::glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
		// Emptying the list makes the counts differ below, which forces the full page to be built
		// for a fresh texture name that has no storage yet.
		ChildRevisions.Empty();
	}
	const INT NumChildren = std::max(Composite->GetNumChildren(), 0);
	TArray<BYTE> ChildData;
	// Copies a child's converted mip 0 into Out (a page of PageW texels a
	// row), clipped to the page; gives the clipped rectangle.
	auto ClippedChild = [&](FTexture* Child, INT X, INT Y, TArray<BYTE>& Out, INT OutX, INT OutY, INT OutW,
	                        INT OutH) -> UBOOL
	{
		const INT CW = Child->GetWidth(), CH = Child->GetHeight();
		// The limit keeps the byte count inside an INT: 16384 * 16384 * 4 is 2^30, while 32768 a
		// side would already overflow.
		if (CW <= 0 || CH <= 0 || CW > 16384 || CH > 16384)
			return 0;
		ConvertedMip(Child, 0, CW, CH, ChildData);
		// The overlap is found in page coordinates, then turned into offsets on both sides. A
		// child 32 wide placed at X = -8 on a page starting at 0 is copied from its own column 8,
		// giving at most 24 texels a row.
		const INT X0 = std::max(X, OutX), Y0 = std::max(Y, OutY);
		const INT X1 = std::min(X + CW, OutX + OutW), Y1 = std::min(Y + CH, OutY + OutH);
		if (X1 <= X0 || Y1 <= Y0)
			return 0;
		for (INT y = Y0; y < Y1; y++)
			appMemcpy(&Out(((y - OutY) * OutW + (X0 - OutX)) * 4), &ChildData(((y - Y) * CW + (X0 - X)) * 4),
			          SIZE_T(X1 - X0) * 4);
		return 1;
	};
	if (NumChildren != ChildRevisions.Num())
	{
		ChildRevisions.Empty();
		ChildRevisions.AddZeroed(NumChildren);
		TArray<BYTE> Page;
		Page.AddZeroed(Width * Height * 4);
		// Children are copied in index order, so where two overlap the later one covers the
		// earlier.
		for (INT c = 0; c < NumChildren; c++)
		{
			INT X = 0, Y = 0;
			FTexture* Child = Composite->GetChild(c, &X, &Y);
			if (!Child)
				continue;
			ChildRevisions(c) = Child->GetRevision();
			ClippedChild(Child, X, Y, Page, 0, 0, Width, Height);
		}
		GL::glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, Width, Height, 0, GL_BGRA, GL_UNSIGNED_BYTE, Page.GetData());
		GL::glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
		return;
	}
	for (INT c = 0; c < NumChildren; c++)
	{
		INT X = 0, Y = 0;
		FTexture* Child = Composite->GetChild(c, &X, &Y);
		if (!Child || Child->GetRevision() == ChildRevisions(c))
			continue;
		ChildRevisions(c) = Child->GetRevision();
		const INT X0 = std::max(X, 0), Y0 = std::max(Y, 0);
		const INT X1 = std::min(X + Child->GetWidth(), Width), Y1 = std::min(Y + Child->GetHeight(), Height);
		if (X1 <= X0 || Y1 <= Y0)
			continue;
		// The buffer is exactly the clipped rectangle, so its rows are packed as glTexSubImage2D
		// expects; the child's full width would shift each row.
		TArray<BYTE> Rect;
		Rect.AddZeroed((X1 - X0) * (Y1 - Y0) * 4);
		if (ClippedChild(Child, X, Y, Rect, X0, Y0, X1 - X0, Y1 - Y0))
			GL::glTexSubImage2D(GL_TEXTURE_2D, 0, X0, Y0, X1 - X0, Y1 - Y0, GL_BGRA, GL_UNSIGNED_BYTE,
			                    Rect.GetData());
	}
	unguard;
}

// Brings the GL texture in line with Source: works out size, mip range and upload format, makes a
// new texture name if any of these changed, then uploads as composite, cube map or plain texture.
// CacheTexture calls it when the revision differs.
void FOpenGLTexture::Cache(FBaseTexture* Source)
{
	guard(FOpenGLTexture::Cache);
	FCompositeTexture* Composite = Source->GetCompositeTextureInterface();
	FCubemap* Cubemap = Source->GetCubemapInterface();
	FRenderTarget* RenderTarget = Source->GetRenderTargetInterface();
	FTexture* Texture = Source->GetTextureInterface();
	if (Cubemap && !RenDev->SupportsCubemaps)
	{
		// Without cube map support, face 0 is shown as a plain 2-D texture, and the sizes below
		// come from that face.
		Texture = Cubemap->GetFace(0);
		Cubemap = nullptr;
		IsCubemapFace = 1;
	}
	FBaseTexture* Sizes = Texture && IsCubemapFace ? static_cast<FBaseTexture*>(Texture) : Source;
	const INT W = Sizes->GetWidth(), H = Sizes->GetHeight();
	// At most 31 mips are considered, and the first mip is held below the count so that at least
	// one remains. W0 and H0 are the size of that first mip: a width of 256 with F = 2 gives 64.
	const INT N = std::clamp(Sizes->GetNumMips(), 0, 31);
	const INT F = std::clamp(Sizes->GetFirstMip(), 0, std::max(N - 1, 0));
	const INT T = UploadFormatOf(Sizes->GetFormat());
	const UBOOL ForceCompressed = RenDev->ForceCompression && IsCompressed(T);
	const UBOOL S3TC = GL::SUPPORTS_GL_EXT_texture_compression_s3tc;
	const INT W0 = std::max(W >> F, 1), H0 = std::max(H >> F, 1);
	const INT Revision = Source->GetRevision();

	if (RenderTarget)
	{
		// A render target's storage and framebuffer are made by CacheRenderTarget, so here it is
		// marked and its revision noted without touching GL objects.
		IsRenderTarget = 1;
		CachedRevision = Revision;
		return;
	}
	// If the shape is unchanged, a new revision is uploaded into the existing texture name and its
	// filter settings stay.
	const UBOOL Recreate = !TextureName || W0 != CachedWidth || H0 != CachedHeight || F != CachedFirstMip ||
	                       N != CachedNumMips || T != CachedFormat;
	if (Recreate)
	{
		if (TextureName)
			GL::glDeleteTextures(1, &TextureName);
		TextureName = 0;
		GL::glGenTextures(1, &TextureName);
	}
	if (W <= 0 || H <= 0 || W > 16384 || H > 16384 || N == 0)
	{
		// Nothing sound to upload: an empty texture draws as none.
	}
	else if (Composite)
		CacheComposite(Composite, W0, H0, T, Recreate);
	else if (Cubemap)
	{
		GL::glBindTexture(GL_TEXTURE_CUBE_MAP_ARB, TextureName);
		if (Recreate)
			SetMinFilter(GL_TEXTURE_CUBE_MAP_ARB, RenDev);
		INT Levels = 0;
		if (T != TEXF_NODATA)
			for (INT f = 0; f < 6; f++)
			{
				FTexture* Face = Cubemap->GetFace(f);
				// Faces must share face 0's size and format.
				if (!Face || Face->GetWidth() != W || Face->GetHeight() != H || UploadFormatOf(Face->GetFormat()) != T)
					continue;
				const INT Count = UploadMips(Face, GL_TEXTURE_CUBE_MAP_POSITIVE_X_ARB + f, F, std::min(N, Face->GetNumMips()),
				                             T, ForceCompressed, 1);
				// The level limit follows face 0, whose size and format the other faces are
				// compared with.
				if (f == 0)
					Levels = Count;
			}
		GL::glTexParameteri(GL_TEXTURE_CUBE_MAP_ARB, GL_TEXTURE_MAX_LEVEL, std::max(Levels - 1, 0));
		IsCubemap = 1;
	}
	else if (Texture)
	{
		GL::glBindTexture(GL_TEXTURE_2D, TextureName);
		if (Recreate)
		{
			SetMinFilter(GL_TEXTURE_2D, RenDev);
			if (GL::SUPPORTS_GL_EXT_texture_filter_anisotropic)
				GL::glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY_EXT, RenDev->LevelOfAnisotropy);
		}
		INT Levels = 0;
		if (T != TEXF_NODATA)
			Levels = UploadMips(Texture, GL_TEXTURE_2D, F, N, T, ForceCompressed, 0);
		GL::glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, std::max(Levels - 1, 0));
	}
	// The revision is kept even if nothing was uploaded, so a source without usable data is not
	// tried again at each use until it changes.
	CachedRevision = Revision;
	CachedWidth = W0;
	CachedHeight = H0;
	CachedFirstMip = F;
	CachedNumMips = N;
	// Block formats decoded for lack of the extension are recorded as what they cost in memory,
	// since CalculateFootprint reads this field.
	CachedFormat = IsCompressed(T) && !S3TC ? (ForceCompressed ? TEXF_DXT3 : TEXF_RGBA8) : T;
	unguard;
}

/*-----------------------------------------------------------------------------
    The render interface's side.
-----------------------------------------------------------------------------*/

FOpenGLTexture* FOpenGLRenderInterface::CacheTexture(FBaseTexture* Texture)
{
	guard(FOpenGLRenderInterface::CacheTexture);
	if (!Texture)
		return nullptr;
	FOpenGLResource* Resource = RenDev->GetCachedResource(Texture->GetCacheId());
	FOpenGLTexture* Cached = Resource ? Resource->GetTexture() : nullptr;
	if (Resource && !Cached)
	{
		// Another kind under the same id: drop it.
		delete Resource;
		Resource = nullptr;
	}
	if (!Cached)
		Cached = new FOpenGLTexture(RenDev, Texture->GetCacheId());
	// An unchanged revision skips the upload altogether; binding and drawing then use the texture
	// as it stands.
	if (Cached->CachedRevision != Texture->GetRevision())
		Cached->Cache(Texture);
	Cached->LastFrameUsed = RenDev->FrameCounter;
	return Cached;
	unguard;
}

// Binds to the target that matches the texture's kind, since a GL texture name cannot be bound to
// a target other than its first. A null texture gets the device's blank one.
void FOpenGLRenderInterface::SetTexture(FOpenGLTexture* Texture)
{
	if (!Texture)
		GL::glBindTexture(GL_TEXTURE_2D, RenDev->BlankTexture);
	else if (Texture->IsCubemap)
		GL::glBindTexture(GL_TEXTURE_CUBE_MAP_ARB, Texture->TextureName);
	else
		GL::glBindTexture(GL_TEXTURE_2D, Texture->TextureName);
}

/*
 * Pins the stored bytes of skeletal mesh and animation records. Tests fill a record, save it and
 * compare the result with bytes written out by hand or built in order with FByteTable, so the
 * order of the table entries is the file format itself. Many then load those bytes into a fresh
 * record, to show which fields are read and which keep their defaults. Where the format depends on
 * the package version, the same record is saved on both sides of each change. MakeTrack and
 * FillModel build the nested records for the later tests, and their values must stay in step with
 * the tables that expect them.
 */
#include "RecordTestSupport.h"

using namespace ZrRecordTest;

namespace
{
// Packed normals: components to the stored bytes, and back.
TEST(SkeletalRecords, PackedNormalGoldenBytes)
{
	struct FCase
	{
		DWORD X, Y, Z;
		FBytes Stored;
	};
	// X takes bits 0 to 9, Y bits 10 to 19 and Z bits 20 to 29, stored low byte first. For 1, 2, 3
	// that is 0x1 + 0x800 + 0x300000 = 0x00300801, hence 01 08 30 00. The cases with one full
	// component show that none spills into its neighbour.
	const FCase Cases[] = {
	    {1, 2, 3, {0x01, 0x08, 0x30, 0x00}},
	    {0, 0, 0, {0x00, 0x00, 0x00, 0x00}},
	    {0x3FF, 0x3FF, 0x3FF, {0xFF, 0xFF, 0xFF, 0x3F}},
	    {511, 511, 511, {0xFF, 0xFD, 0xF7, 0x1F}},
	    {0x3FF, 0, 0, {0xFF, 0x03, 0x00, 0x00}},
	    {0, 0, 0x3FF, {0x00, 0x00, 0xF0, 0x3F}},
	};
	for (const FCase& C : Cases)
	{
		FMeshNorm N(C.X, C.Y, C.Z);
		EXPECT_EQ(Save(N), C.Stored) << C.X << " " << C.Y << " " << C.Z;
		FMeshNorm Loaded;
		ASSERT_TRUE(Load(C.Stored, Loaded));
		EXPECT_EQ(Loaded.X, C.X);
		EXPECT_EQ(Loaded.Y, C.Y);
		EXPECT_EQ(Loaded.Z, C.Z);
	}
}

TEST(SkeletalRecords, PackedNormalWritesTopBitsZeroAndLoadKeepsSpareBits)
{
	FMeshNorm N(1, 2, 3);
	// Sets both bits above Z. If they were written, the last byte would be 0xC0 instead of 0x00.
	N.Spare = 3;
	EXPECT_EQ(Save(N), (FBytes{0x01, 0x08, 0x30, 0x00}));
	// Stored top bits are ignored; the record's own spare bits stay.
	FMeshNorm Loaded;
	Loaded.Spare = 2;
	ASSERT_TRUE(Load(FBytes{0x01, 0x08, 0x30, 0xC0}, Loaded));
	// Pack leaves the spare bits out as well: Spare is still 2 here, yet the top two bits are
	// zero.
	EXPECT_EQ(Loaded.Pack(), 0x00300801u);
	EXPECT_EQ(Loaded.Spare, 2u);
}

TEST(SkeletalRecords, WedgeIsTenBytes)
{
	FMeshWedge W;
	W.VertexIndex = 7;
	W.U = 0.5f;
	W.V = 0.25f;
	const FBytes Expected = FByteTable().U16(7).F32(0.5f).F32(0.25f).Bytes;
	ASSERT_EQ(Expected.size(), size_t(LAZY_STORED_SIZE_FMeshWedge));
	// Written out by hand as well, so the layout does not rest on FByteTable alone: 0.5 is
	// 0x3F000000 and 0.25 is 0x3E800000, each low byte first after the 16-bit index.
	EXPECT_EQ(Save(W), (FBytes{0x07, 0x00, 0x00, 0x00, 0x00, 0x3F, 0x00, 0x00, 0x80, 0x3E}));
	EXPECT_EQ(Save(W), Expected);
}

TEST(SkeletalRecords, MeshBoneStoresChildCountBeforeParent)
{
	FMeshBone B;
	B.Name = Name(5);
	B.Flags = 0x11223344;
	B.Orientation = FQuat(1, 2, 3, 4);
	B.Position = FVector(5, 6, 7);
	B.Length = 8;
	B.XSize = 9;
	B.YSize = 10;
	B.ZSize = 11;
	B.ParentIndex = 12;
	B.ChildCount = 13;
	// Has no place in the expected bytes, and the loaded record shows 0 instead of 99.
	B.Reserved = 99;
	const FBytes Expected =
	    FByteTable().Small(5).U32(0x11223344).F32s({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}).I32(13).I32(12).Bytes;
	// The eleven floats are the orientation (4), position (3), length and three sizes. Then 13,
	// the child count, comes before 12, the parent, the reverse of the order in which they are set
	// above.
	EXPECT_EQ(Save(B), Expected);
	// Name index 5 fits in one byte, and the rest is 4 + 44 + 8 = 56 bytes.
	EXPECT_EQ(Expected.size(), size_t(1 + ARCHIVE_SIZE_FMeshBoneAfterName));
	FMeshBone Loaded;
	ASSERT_TRUE(Load(Expected, Loaded));
	EXPECT_EQ(Loaded.ParentIndex, 12);
	EXPECT_EQ(Loaded.ChildCount, 13);
	EXPECT_EQ(Loaded.Reserved, 0);
	ExpectTruncationFails(B);
}

// Fixed-size records: their stored form and its size.
TEST(SkeletalRecords, SmallRecordsGoldenBytes)
{
	FVertInfluence I;
	I.Weight = 1.f;
	I.VertexIndex = 0x0102;
	I.BoneIndex = 3;
	EXPECT_EQ(Save(I), FByteTable().F32(1.f).U16(0x0102).U16(3).Bytes);

	VTriangle T;
	T.WedgeIndex[0] = 1;
	T.WedgeIndex[1] = 2;
	T.WedgeIndex[2] = 3;
	T.MatIndex = 4;
	T.AuxMatIndex = 5;
	T.SmoothingGroups = 0xA0B0C0D0;
	// Both material indices take one byte each here, while the face below stores its single
	// material index in two.
	EXPECT_EQ(Save(T), (FBytes{1, 0, 2, 0, 3, 0, 4, 5, 0xD0, 0xC0, 0xB0, 0xA0}));

	FMeshFace F;
	F.iWedge[0] = 1;
	F.iWedge[1] = 2;
	// Needs its high byte, so the stored pair 0, 3 shows the byte order.
	F.iWedge[2] = 0x300;
	F.MaterialIndex = 4;
	EXPECT_EQ(Save(F), (FBytes{1, 0, 2, 0, 0, 3, 4, 0}));

	FSkinPoint P;
	P.Point = FVector(1, 2, 3);
	P.Normal = FMeshNorm(1, 2, 3);
	EXPECT_EQ(Save(P), FByteTable().F32s({1, 2, 3}).List({0x01, 0x08, 0x30, 0x00}).Bytes);

	VBoneInfluence BI;
	BI.BoneWeight = 65535;
	BI.BoneIndex = 2;
	EXPECT_EQ(Save(BI), (FBytes{0xFF, 0xFF, 2, 0}));

	VertInfIndex VI;
	for (INT i = 0; i < 8; i++)
		VI.Values[i] = _WORD(i + 1);
	EXPECT_EQ(Save(VI), (FBytes{1, 0, 2, 0, 3, 0, 4, 0, 5, 0, 6, 0, 7, 0, 8, 0}));

	FAnimMeshVertex AV;
	AV.Position = FVector(1, 2, 3);
	AV.Normal = FVector(4, 5, 6);
	AV.U = 7;
	AV.V = 8;
	EXPECT_EQ(Save(AV), FByteTable().F32s({1, 2, 3, 4, 5, 6, 7, 8}).Bytes);

	FSkinVertex SV;
	for (INT i = 0; i < 16; i++)
		SV.Values[i] = FLOAT(i);
	EXPECT_EQ(Save(SV), FByteTable().F32s({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}).Bytes);
}

TEST(SkeletalRecords, SectionSkipsItsSixthValue)
{
	FSkelMeshSection S;
	// Each field gets its place in this list plus one, so a stored value names its field. The 6 of
	// MemoryOnly is the one missing from the bytes below.
	_WORD* Fields[] = {&S.MaterialIndex, &S.FirstIndex, &S.MinIndex, &S.MaxIndex, &S.RangeCount,
	                   &S.MemoryOnly,    &S.BoneIndex,  &S.Reserved, &S.FirstFace, &S.NumFaces};
	for (INT i = 0; i < 10; i++)
		*Fields[i] = _WORD(i + 1);
	const FBytes Stored = Save(S);
	EXPECT_EQ(Stored, (FBytes{1, 0, 2, 0, 3, 0, 4, 0, 5, 0, 7, 0, 8, 0, 9, 0, 10, 0}));
	EXPECT_EQ(Stored.size(), size_t(ARCHIVE_SIZE_FSkelMeshSection));
	FSkelMeshSection Loaded;
	ASSERT_TRUE(Load(Stored, Loaded));
	// Loading skips the same field as saving. If it did not, BoneIndex would come out as 8 instead
	// of 7.
	EXPECT_EQ(Loaded.MemoryOnly, 0);
	EXPECT_EQ(Loaded.BoneIndex, 7);
}

// Bone spheres and boxes by version: the flags each version stores, their
// order, and the 1s that older versions leave in memory.
TEST(SkeletalRecords, BoneSphereByVersion)
{
	struct FCase
	{
		INT Version;
		FBytes Tail;
	};
	// The part all versions share: a one-byte name index and four floats, 17 bytes.
	const FByteTable Head = FByteTable().Small(9).F32s({1, 2, 3, 4});
	// The differing values show the order: the non-zero extent flag (0x22) is stored before the
	// zero extent flag (0x33). Totals are 17 bytes at version 123, 21 at 124 and 29 from 125.
	const FCase Cases[] = {
	    {123, {}},
	    {124, FByteTable().I32(0).Bytes},
	    {125, FByteTable().I32(0).I32(0x22).I32(0x33).Bytes},
	    {127, FByteTable().I32(0).I32(0x22).I32(0x33).Bytes},
	};
	for (const FCase& C : Cases)
	{
		// Built anew for each version because Save can change the record it writes, as the last
		// checks in this loop show.
		FSkelBoneSphere S;
		S.BoneName = Name(9);
		S.Center = FVector(1, 2, 3);
		S.Radius = 4;
		S.BlockFlag = 0;
		S.BlockZeroExtent = 0x33;
		S.BlockNonZeroExtent = 0x22;
		FBytes Expected = Head.Bytes;
		Expected.insert(Expected.end(), C.Tail.begin(), C.Tail.end());
		EXPECT_EQ(Save(S, C.Version), Expected) << C.Version;
		EXPECT_EQ(Expected.size(), size_t(1 + 16 + (C.Version >= 124 ? 4 : 0) + (C.Version >= 125 ? 8 : 0)));

		FSkelBoneSphere Loaded;
		// 7 is neither a stored value nor the default 1, so a flag that loading failed to set
		// would stand out.
		Loaded.BlockFlag = Loaded.BlockZeroExtent = Loaded.BlockNonZeroExtent = 7;
		ASSERT_TRUE(Load(Expected, Loaded, C.Version)) << C.Version;
		EXPECT_EQ(Loaded.BoneName, Name(9));
		EXPECT_EQ(Loaded.Radius, 4.f);
		EXPECT_EQ(Loaded.BlockFlag, C.Version >= 124 ? 0 : 1);
		EXPECT_EQ(Loaded.BlockZeroExtent, C.Version >= 125 ? 0x33 : 1);
		EXPECT_EQ(Loaded.BlockNonZeroExtent, C.Version >= 125 ? 0x22 : 1);
		// Saving under an older version sets the flags it cannot carry.
		if (C.Version < 125)
		{
			EXPECT_EQ(S.BlockZeroExtent, 1);
			EXPECT_EQ(S.BlockNonZeroExtent, 1);
		}
		ExpectTruncationFails(S, C.Version);
	}
}

TEST(SkeletalRecords, BoneBoxByVersion)
{
	for (INT Version : {123, 124, 125})
	{
		FSkelBoneBox B;
		B.BoneName = Name(3);
		B.Offset = FVector(1, 2, 3);
		B.Radii = FVector(4, 5, 6);
		B.BlockFlag = 0;
		B.BlockZeroExtent = 0;
		B.BlockNonZeroExtent = 2;
		FByteTable Expected = FByteTable().Small(3).F32s({1, 2, 3, 4, 5, 6});
		if (Version >= 124)
			Expected.I32(0);
		// Again the non-zero extent flag (2) goes before the zero extent flag (0).
		if (Version >= 125)
			Expected.I32(2).I32(0);
		EXPECT_EQ(Save(B, Version), Expected.Bytes) << Version;
		FSkelBoneBox Loaded;
		ASSERT_TRUE(Load(Expected.Bytes, Loaded, Version));
		EXPECT_EQ(Loaded.BlockFlag, Version >= 124 ? 0 : 1);
		EXPECT_EQ(Loaded.BlockZeroExtent, Version >= 125 ? 0 : 1);
		EXPECT_EQ(Loaded.BlockNonZeroExtent, Version >= 125 ? 2 : 1);
	}
}

TEST(SkeletalRecords, AnimNotifyObjectFromVersion112)
{
	for (INT Version : {111, 112})
	{
		FMeshAnimNotify N;
		N.Time = 0.5f;
		N.Function = Name(4);
		N.NotifyObject = Obj(6);
		FByteTable Expected = FByteTable().F32(0.5f).Small(4);
		if (Version >= 112)
			Expected.Small(6);
		EXPECT_EQ(Save(N, Version), Expected.Bytes) << Version;
		// A new element: time 0, name index 0, no object.
		TArray<FMeshAnimNotify> Loaded;
		// An array is stored as its count, here 1, followed by its elements. Loading through an
		// array also covers elements that the array creates itself.
		FBytes ArrayBytes = {1};
		ArrayBytes.insert(ArrayBytes.end(), Expected.Bytes.begin(), Expected.Bytes.end());
		ASSERT_TRUE(Load(ArrayBytes, Loaded, Version));
		ASSERT_EQ(Loaded.Num(), 1);
		EXPECT_EQ(Loaded(0).Time, 0.5f);
		// Version 111 stores no object, so the null of the new element remains.
		EXPECT_EQ(Loaded(0).NotifyObject, Version >= 112 ? Obj(6) : nullptr);
	}
	EXPECT_EQ(FMeshAnimNotify().Function.GetIndex(), 0);
}

TEST(SkeletalRecords, NamedBonesAndBoneControls)
{
	FNamedBone NB;
	NB.Name = Name(2);
	NB.Flags = 1;
	// The index is signed, and -1 is stored as a full 32-bit value.
	NB.ParentIndex = -1;
	EXPECT_EQ(Save(NB), FByteTable().Small(2).U32(1).I32(-1).Bytes);

	MeshBoneScaler S;
	S.Bone = 3;
	S.BoneName = Name(8);
	S.ScaleUniform = 2;
	for (INT i = 0; i < 12; i++)
		S.Extra[i] = FLOAT(i);
	EXPECT_EQ(Save(S), FByteTable().I32(3).Small(8).F32s({2, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}).Bytes);
	ExpectRoundTrip(S);

	MeshBoneDirector D;
	D.Bone = 1;
	D.BoneName = Name(7);
	D.Rotation = FRotator(100, -200, 300);
	D.Translation = FVector(1, 2, 3);
	// Not stored: the expected bytes go from the translation straight to the two alphas, and the
	// loaded record has 0.
	D.Space = 5;
	D.RotationAlpha = 0.25f;
	D.TranslationAlpha = 0.75f;
	const FBytes Stored = Save(D);
	EXPECT_EQ(Stored, FByteTable().I32(1).Small(7).I32(100).I32(-200).I32(300).F32s({1, 2, 3, 0.25f, 0.75f}).Bytes);
	MeshBoneDirector Loaded;
	ASSERT_TRUE(Load(Stored, Loaded));
	EXPECT_EQ(Loaded.Space, 0);
	EXPECT_EQ(Loaded.Rotation.Yaw, -200);
	ExpectTruncationFails(D);
}

// Builds a track with the same number of keys of each kind. Flags equals that number, which makes
// tracks easy to tell apart in the bytes. Two keys give rotations (0,0,0,1) and (1,0,0,1),
// positions (0,0,0) and (0,1,0), and times 0 and 0.5.
AnalogTrack MakeTrack(INT Keys)
{
	AnalogTrack T;
	T.Flags = DWORD(Keys);
	for (INT i = 0; i < Keys; i++)
	{
		T.KeyRotations.AddItem(FQuat(FLOAT(i), 0, 0, 1));
		T.KeyPositions.AddItem(FVector(0, FLOAT(i), 0));
		T.KeyTimes.AddItem(FLOAT(i) / 2);
	}
	return T;
}

TEST(SkeletalRecords, MotionChunkStoresRootTrackInPlace)
{
	MotionChunk C;
	C.RootSpeed = FVector(1, 2, 3);
	C.TrackTime = 4;
	C.StartBone = 5;
	C.Flags = 6;
	C.BoneIndices.AddItem(0);
	C.BoneIndices.AddItem(1);
	C.Tracks.AddItem(MakeTrack(1));
	// Two keys against one in the Tracks array, so mixing up the two would change the bytes.
	C.RootTrack = MakeTrack(2);
	const FBytes Expected = FByteTable()
	                            .F32s({1, 2, 3, 4})
	                            .I32(5)
	                            .U32(6)
	                            .Small(2)
	                            .I32(0)
	                            .I32(1)
	                            // One track: flags, one key of each kind.
	                            .Small(1)
	                            .U32(1)
	                            .Small(1)
	                            .F32s({0, 0, 0, 1})
	                            .Small(1)
	                            .F32s({0, 0, 0})
	                            .Small(1)
	                            .F32(0)
	                            // The root track's fields, not an array.
	                            .U32(2)
	                            .Small(2)
	                            .F32s({0, 0, 0, 1, 1, 0, 0, 1})
	                            .Small(2)
	                            .F32s({0, 0, 0, 0, 1, 0})
	                            .Small(2)
	                            .F32s({0, 0.5f})
	                            .Bytes;
	EXPECT_EQ(Save(C), Expected);
	ExpectRoundTrip(C);
	ExpectTruncationFails(C);

	VWeightIndex W;
	W.PointIndices.AddItem(4);
	W.FirstInfluence = 9;
	EXPECT_EQ(Save(W), FByteTable().Small(1).U16(4).I32(9).Bytes);
	ExpectTruncationFails(W);
}

// Fills a model so that stored and skipped members can be told apart; the numbers 4 to 7 mark the
// buffer revisions and the reserved value. The skin stream's two object references and
// RuntimeIndices are set although the package form leaves them out. Returns the model it was
// given.
FStaticLODModel& FillModel(FStaticLODModel& M)
{
	M.SkinningData.AddItem(0xAABBCCDD);
	FSkinPoint P;
	P.Point = FVector(1, 2, 3);
	P.Normal = FMeshNorm(1, 2, 3);
	M.SkinPoints.AddItem(P);
	M.NumDynWedges = 3;
	M.SmoothSections.AddZeroed(1);
	M.SmoothIndexBuffer.Indices.AddItem(2);
	M.SmoothIndexBuffer.Revision = 4;
	M.RigidIndexBuffer.Revision = 5;
	M.SkinStream.ReservedObject = Obj(1);
	M.SkinStream.SkinInstance = Obj(2);
	M.SkinStream.Revision = 6;
	M.SkinStream.Reserved = 7;
	M.SkinStream.bStreamCallback = 1;
	M.RuntimeIndices.AddItem(0x1234);
	FVertInfluence I;
	I.Weight = 1;
	M.Influences.AddItem(I);
	FMeshWedge W;
	W.VertexIndex = 7;
	M.Wedges.AddItem(W);
	M.Faces.AddZeroed(1);
	M.Points.AddItem(FVector(9, 9, 9));
	M.DisplayFactor = 1;
	M.LODHysteresis = 0.02f;
	M.NumSharedPoints = 8;
	M.MaxInfluences = 4;
	M.Reserved1 = 1;
	return M;
}

TEST(SkeletalRecords, LODModelPackageFormHasNoRuntimeData)
{
	FStaticLODModel M;
	FillModel(M);
	// The last argument picks the form: 1 for the package, 0 for the archive that only counts.
	const FBytes Package = Save(M, 127, 1);
	const FBytes Counting = Save(M, 127, 0);
	// The counting archive also sees the two object references (two
	// one-byte indices here) and the 16-bit array (count byte and 2 bytes).
	EXPECT_EQ(Counting.size(), Package.size() + 2 + 3);
	// Lazy arrays from version 62 store their end position first.
	FByteTable Expected = FByteTable()
	                          .Small(1)
	                          .U32(0xAABBCCDD)
	                          .Small(1)
	                          .F32s({1, 2, 3})
	                          .List({0x01, 0x08, 0x30, 0x00})
	                          .I32(3)
	                          .Small(1);
	// The one zeroed smooth section: nine 16-bit values, since its memory-only field is not
	// stored.
	Expected.Bytes.insert(Expected.Bytes.end(), 18, 0);
	Expected.Small(0)                   // rigid sections
	    .Small(1).U16(2).I32(4)         // smooth index buffer
	    .Small(0).I32(5)                // rigid index buffer
	    .I32(6).I32(7).I32(1).Small(0); // skin stream: revision, reserved, callback, vertices
	// Appends one lazy array. The end position counts from the start of the archive and includes
	// its own 4 bytes, so calls must follow the stored order, with everything earlier already in
	// Expected. For the first call 71 bytes stand before it and the data is 9 bytes long, so it
	// stores 71 + 4 + 9 = 84.
	auto Lazy = [&Expected](const FBytes& Data)
	{ Expected.I32(INT(Expected.Bytes.size() + 4 + Data.size())).Bytes.insert(Expected.Bytes.end(), Data.begin(), Data.end()); };
	Lazy(FByteTable().Small(1).F32(1).U16(0).U16(0).Bytes);
	Lazy(FByteTable().Small(1).U16(7).F32(0).F32(0).Bytes);
	Lazy(FByteTable().Small(1).List({0, 0, 0, 0, 0, 0, 0, 0}).Bytes);
	Lazy(FByteTable().Small(1).F32s({9, 9, 9}).Bytes);
	// The closing 0 belongs to a value that FillModel leaves unset.
	Expected.F32(1).F32(0.02f).I32(8).I32(4).I32(1).I32(0);
	EXPECT_EQ(Package, Expected.Bytes);
	// The counting form ends with the runtime indices.
	EXPECT_EQ(FBytes(Counting.end() - 3, Counting.end()), (FBytes{1, 0x34, 0x12}));

	// Read through the reader itself, not Load, so the test can check the position afterwards.
	FRecordReader Ar(Package, 127);
	FStaticLODModel Loaded;
	Ar << Loaded;
	ASSERT_FALSE(Ar.IsError());
	// The reader must stop exactly at the end. A lazy array read with the wrong length would leave
	// it elsewhere.
	EXPECT_EQ(Ar.Tell(), INT(Package.size()));
	EXPECT_EQ(Loaded.SkinStream.SkinInstance, nullptr);
	EXPECT_EQ(Loaded.RuntimeIndices.Num(), 0);
	ASSERT_EQ(Loaded.Wedges.Num(), 1);
	EXPECT_EQ(Loaded.Wedges(0).VertexIndex, 7);
	ASSERT_EQ(Loaded.Points.Num(), 1);
	EXPECT_EQ(Loaded.SmoothIndexBuffer.Revision, 4);
	EXPECT_EQ(Loaded.SkinStream.Revision, 6);
	EXPECT_EQ(Loaded.LODHysteresis, 0.02f);
	// Saving the loaded model again covers the stored fields not checked one by one above.
	EXPECT_EQ(Save(Loaded, 127, 1), Package);
}

TEST(SkeletalRecords, LODModelTruncatedSetsError)
{
	FStaticLODModel M;
	FillModel(M);
	ExpectTruncationFails(M);
}

TEST(SkeletalRecords, NewLODModelsHaveFreshCacheIds)
{
	// A is complete before B starts, and nothing else may take a cache id between them, or the
	// distance checked last would change.
	FStaticLODModel A, B;
	EXPECT_NE(A.SmoothIndexBuffer.CacheId, A.RigidIndexBuffer.CacheId);
	EXPECT_NE(A.SkinStream.CacheId, B.SkinStream.CacheId);
	// The low byte holds the kind of resource, and the bits above it hold a running number.
	EXPECT_EQ(A.SkinStream.CacheId & 0xFF, QWORD(CID_VertexStream));
	EXPECT_EQ(A.SmoothIndexBuffer.CacheId & 0xFF, QWORD(CID_IndexBuffer));
	// Each model takes three ids, for two index buffers and one skin stream, so the same member of
	// the next model lies 3 further on.
	EXPECT_EQ(B.SkinStream.CacheId >> 8, (A.SkinStream.CacheId >> 8) + 3);
}
} // namespace

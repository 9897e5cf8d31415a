# Seconds the longest test suites took in a sanitizer run (a build's
# Testing/Temporary/CTestCostData.txt holds the figures of its last runs).
# ctest starts the costliest tests first, but on a fresh machine it has no
# figures of its own and runs the tests in the order they were declared: a
# long suite declared late would then run alone at the end of the stage.
# These become the suites' COST; the order is all they change.
set(ZR_SUITE_COSTS
  NetProbeProcess=220
  MapJoinRun=150
  BundledMapsRun=144
  KorrinWindow=110
  StartMenuRun=100
  ContentBuilderTest=86
  NetProbeScale=76
  FixtureRoomView=70
  RealClientProcess=53
  LauncherRunTest=44
  SceneRoomView=36
  TerrainView=33
  SoundFixtureRun=33
  FixtureRoomWindow=28
  CraftJoinProcess=24
  ParticleView=24
  BasePackages=21
  KorrinLoadingScreen=18
  RigidFixtureView=17
  BatchRoomView=16
  FVoiceTest=15
  ReplicationReceive=34
  NetProbeHostile=32
  MemCache=31
  ModelDump=29
  PathReviewTest=27
  Soups/FKDopSoupTest=25
  ServerStartTest=23
  ServerNetTest=22
  CraftFixtureRun=21
  DecoFloodRun=21
  CacheHostileTest=18
  SceneRoomRun=16
  TerrainHostileTest=15
  FCollisionOctreeTest=14
  Replication=14
  FALAudioTest=13
)

# Suites of process scenarios that mostly wait (servers, probes, windows
# under Xvfb, each case in its own network namespace or display) run as
# several tests, so that ctest keeps both cores busy beside them.
set(ZR_SUITE_SHARDS
  NetProbeProcess=4
  KorrinWindow=2
  MapJoinRun=3
)

# Suites of a program that also hold tests of another kind: the windowed
# runs of the real client under Xvfb in the launcher's tests are "client"
# tests too.
set(ZR_SUITE_LABELS
  FixtureRoomView=client
  MeshFixtureView=client
  RigidFixtureView=client
  VehicleFixtureView=client
  SceneRoomView=client
  MenuFixtureRun=client
  SoundFixtureRun=client
  ListFixtureRun=client
  BatchRoomView=client
)

# Small suites (none of the above) run this many to a process, consecutive
# in their program's listing: each process of a test program pays its start
# and its sanitizer set-up and leak scan, about 0.1 s (Core) to 0.3 s
# (Engine) of CPU. Eight to a process took 40 % less CPU than one each;
# more grew again (every case ends with a walk over all live objects, and
# the objects of the group's earlier suites stay).
set(ZR_SUITE_GROUP 8)

-- Materials and the colours each comes in. The class code is as wide as
-- the class table's key, so that no class code is cut. A pack holds
-- UnitRate base units: bills divide by it, so it is never NULL or 0.
CREATE TABLE TMaterial (
  MaterialCode VARCHAR(20) NOT NULL PRIMARY KEY,
  MaterialName VARCHAR(50),
  MaterialClassCode VARCHAR(50) DEFAULT '',
  MaterialSpec VARCHAR(20),
  MaterialUnit VARCHAR(10),
  PackUnit VARCHAR(10),
  UnitRate NUMERIC(18,2) NOT NULL DEFAULT 1 CHECK (UnitRate > 0),
  WasteRate NUMERIC(18,0) DEFAULT 0,
  MaxQty NUMERIC(18,3) DEFAULT 0,
  MinQty NUMERIC(18,3) DEFAULT 0,
  Stopped SMALLINT NOT NULL DEFAULT 0
);
CREATE TABLE TMaterialColor (
  ItemCode VARCHAR(50) NOT NULL PRIMARY KEY,
  ItemOrder INTEGER,
  MaterialCode VARCHAR(50) NOT NULL REFERENCES TMaterial (MaterialCode) ON DELETE CASCADE,
  ColorCode VARCHAR(50)
);
CREATE INDEX IX_TMaterialColor_Material ON TMaterialColor (MaterialCode);

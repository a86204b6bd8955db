-- Cutting beds: the header, the sizes on the marker, the colours spread and
-- the bundles generated from them. Sizes, layers and bundles go with their
-- bed when it is deleted. A system bundle number is unique over all beds:
-- tickets and piece-work registration find a bundle by it alone.
CREATE TABLE TMfrCutBed (
  BillCode VARCHAR(50) NOT NULL PRIMARY KEY,
  MfrBillCode VARCHAR(50),
  StyleCode VARCHAR(50),
  BedSequence VARCHAR(10),
  CutBedDate DATE,
  FinishDate DATE,
  IsFinish SMALLINT NOT NULL DEFAULT 0,
  Qty INTEGER,
  Creater VARCHAR(50),
  Checked SMALLINT NOT NULL DEFAULT 0,
  Checker VARCHAR(50),
  CheckDate DATE
);
CREATE INDEX IX_TMfrCutBed_Mfr ON TMfrCutBed (MfrBillCode);
CREATE TABLE TMfrCutBedSize (
  ItemCode VARCHAR(50) NOT NULL PRIMARY KEY,
  BillCode VARCHAR(50) NOT NULL REFERENCES TMfrCutBed (BillCode) ON DELETE CASCADE,
  ItemOrder INTEGER,
  SizeCode VARCHAR(10),
  SizeName VARCHAR(50),
  BundleQty INTEGER NOT NULL DEFAULT 1,
  Modulus INTEGER NOT NULL DEFAULT 1
);
CREATE INDEX IX_TMfrCutBedSize_Bill ON TMfrCutBedSize (BillCode);
CREATE TABLE TMfrCutBedLayer (
  ItemCode VARCHAR(50) NOT NULL PRIMARY KEY,
  BillCode VARCHAR(50) NOT NULL REFERENCES TMfrCutBed (BillCode) ON DELETE CASCADE,
  ItemOrder INTEGER,
  ColorCode VARCHAR(50),
  Qty INTEGER NOT NULL DEFAULT 1
);
CREATE INDEX IX_TMfrCutBedLayer_Bill ON TMfrCutBedLayer (BillCode);
CREATE TABLE TMfrCutBedDetail (
  ItemCode VARCHAR(50) NOT NULL PRIMARY KEY,
  BillCode VARCHAR(50) NOT NULL REFERENCES TMfrCutBed (BillCode) ON DELETE CASCADE,
  SysBundleNo VARCHAR(50) NOT NULL,
  BundleNo INTEGER,
  ColorCode VARCHAR(50),
  ColorName VARCHAR(50),
  SizeCode VARCHAR(50),
  SizeName VARCHAR(50),
  Qty INTEGER
);
CREATE UNIQUE INDEX UX_TMfrCutBedDetail_SysBundleNo ON TMfrCutBedDetail (SysBundleNo);
CREATE INDEX IX_TMfrCutBedDetail_Bill ON TMfrCutBedDetail (BillCode, BundleNo);
-- One row per bundle, read by bed (tickets) and by production order (the
-- largest bundle number of an order).
CREATE VIEW VMfrCutBedDetail AS
  SELECT d.ItemCode, d.BillCode, d.SysBundleNo, d.BundleNo, d.ColorCode, d.ColorName, d.SizeCode, d.SizeName,
         d.Qty, b.MfrBillCode, b.StyleCode, s.StyleName
  FROM TMfrCutBedDetail d
  JOIN TMfrCutBed b ON b.BillCode = d.BillCode
  LEFT JOIN TStyle s ON s.StyleCode = b.StyleCode;

-- Bills of materials: a style's material lines (so much material for so
-- many garments) and behind each line its usage per garment colour and size.
CREATE TABLE TBOM (
  ItemCode VARCHAR(50) NOT NULL PRIMARY KEY,
  ItemOrder INTEGER,
  StyleCode VARCHAR(50) NOT NULL,
  MaterialCode VARCHAR(50) DEFAULT '',
  ColorCode VARCHAR(50) DEFAULT '',
  StyleQty INTEGER NOT NULL DEFAULT 1 CHECK (StyleQty > 0),
  MaterialQty NUMERIC(18,4)
);
CREATE INDEX IX_TBOM_Style ON TBOM (StyleCode);
-- one usage row per line and garment colour; the sizes follow the style's run
CREATE TABLE TBOMCS (
  ItemCode VARCHAR(50) NOT NULL PRIMARY KEY,
  StyleCode VARCHAR(50) NOT NULL,
  MasterItemCode VARCHAR(50) NOT NULL,
  ColorCode VARCHAR(50) NOT NULL,
  Size1 NUMERIC(18,4), Size2 NUMERIC(18,4), Size3 NUMERIC(18,4), Size4 NUMERIC(18,4), Size5 NUMERIC(18,4), Size6 NUMERIC(18,4), Size7 NUMERIC(18,4), Size8 NUMERIC(18,4), Size9 NUMERIC(18,4), Size10 NUMERIC(18,4), Size11 NUMERIC(18,4), Size12 NUMERIC(18,4), Size13 NUMERIC(18,4), Size14 NUMERIC(18,4), Size15 NUMERIC(18,4), Size16 NUMERIC(18,4), Size17 NUMERIC(18,4), Size18 NUMERIC(18,4), Size19 NUMERIC(18,4), Size20 NUMERIC(18,4), Size21 NUMERIC(18,4), Size22 NUMERIC(18,4), Size23 NUMERIC(18,4), Size24 NUMERIC(18,4)
);
CREATE UNIQUE INDEX UX_TBOMCS_LineColor ON TBOMCS (MasterItemCode, ColorCode);
CREATE INDEX IX_TBOMCS_Style ON TBOMCS (StyleCode);

-- What a production order needs: one row per material and colour, in the
-- material's own unit. The planner enters what is taken from stock.
CREATE TABLE TMaterialBillUsed (
  BillCode VARCHAR(50) NOT NULL,
  StyleCode VARCHAR(50),
  MaterialCode VARCHAR(50) NOT NULL,
  UnitUsed NUMERIC(18,4),
  AllUsed NUMERIC(18,4),
  ColorCode VARCHAR(50) NOT NULL DEFAULT '',
  ColorGrade VARCHAR(50),
  UseStyle VARCHAR(50),
  StoreUsed NUMERIC(18,4),
  MaterialSouce VARCHAR(100),
  Remark VARCHAR(500),
  PRIMARY KEY (BillCode, MaterialCode, ColorCode)
);

-- Stock per material, colour and unit is the sum of the ledger; never kept
-- apart, so it cannot drift from what approval posted. The ledger's index on
-- (MaterialCode, Unit) serves it.
CREATE VIEW TMtrMaterialStore AS
  SELECT MaterialCode, ColorCode, Unit, SUM(MaterialQty) AS StoreNum
  FROM TStorageDetail GROUP BY MaterialCode, ColorCode, Unit;

-- The ledger with its materials, as the stock summaries read it.
CREATE VIEW VStorageDetail AS
  SELECT s.BillType, s.ItemCode, s.BillCode, s.BillDate, s.WareHouseCode, s.MaterialCode, m.MaterialName, m.MaterialSpec,
         m.MaterialClassCode, s.ColorCode, s.Unit, s.UnitType, s.UnitRate, s.MaterialQty, s.MaterialPrice
  FROM TStorageDetail s LEFT JOIN TMaterial m ON m.MaterialCode = s.MaterialCode;

-- The net requirements of approved MRPs, one summary per production order,
-- from which purchase orders take their lines.
CREATE TABLE TMRPSumH (
  BillCode VARCHAR(50) NOT NULL PRIMARY KEY,
  BillDate {{DATETIME}},
  StyleCode VARCHAR(50),
  Creater VARCHAR(50)
);
CREATE TABLE TMRPSumD (
  ItemCode VARCHAR(50) NOT NULL PRIMARY KEY,
  BillCode VARCHAR(50) NOT NULL,
  MaterialCode VARCHAR(50) NOT NULL,
  MaterialColorCode VARCHAR(50) NOT NULL DEFAULT '',
  NetRequirement NUMERIC(18,4) NOT NULL DEFAULT 0
);
CREATE UNIQUE INDEX UX_TMRPSumD_Material ON TMRPSumD (BillCode, MaterialCode, MaterialColorCode);
CREATE INDEX IX_TMtrPurchaseOrderD_RO ON TMtrPurchaseOrderD (ROItemCode);
-- ordered: purchase order lines naming the summary line, in the material's unit
CREATE VIEW VMRPSum AS
  SELECT d.ItemCode, d.BillCode, d.MaterialCode, m.MaterialName, m.MaterialSpec, m.MaterialUnit, d.MaterialColorCode,
         d.NetRequirement,
         COALESCE((SELECT SUM(o.MaterialQty * o.UnitRate) FROM TMtrPurchaseOrderD o WHERE o.ROItemCode = d.ItemCode), 0) AS OrderQty
  FROM TMRPSumD d LEFT JOIN TMaterial m ON m.MaterialCode = d.MaterialCode;
-- the MRP reads the bills booked on one production order
CREATE INDEX IX_TMtrManufDrawH_Mfr ON TMtrManufDrawH (MfrBillCode);
CREATE INDEX IX_TMtrManufReturnH_Mfr ON TMtrManufReturnH (MfrBillCode);
CREATE INDEX IX_TMtrPurchaseReceiveH_Mfr ON TMtrPurchaseReceiveH (MfrBillCode);

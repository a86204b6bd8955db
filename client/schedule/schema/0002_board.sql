-- The progress board. A template and a production order may carry the same
-- code, so progress and material rows are keyed by the kind of bill as
-- well: 0 a template, 1 a production order. Rows already there keep the
-- bill they were shown for: a template's code stays the template's, a code
-- only an order has becomes the order's, and a code both carry keeps its
-- rows for each of them.
CREATE TABLE TBillCompleteDateKind (
  BillKind SMALLINT NOT NULL DEFAULT 0,
  BillCode VARCHAR(50) NOT NULL,
  ItemCode VARCHAR(50) NOT NULL,
  PlanDate DATE,
  CompleteDate DATE,
  EmployeeCode VARCHAR(50),
  Remark TEXT,
  PRIMARY KEY (BillKind, BillCode, ItemCode)
);
INSERT INTO TBillCompleteDateKind (BillKind, BillCode, ItemCode, PlanDate, CompleteDate, EmployeeCode, Remark)
  SELECT 0, BillCode, ItemCode, PlanDate, CompleteDate, EmployeeCode, Remark FROM TBillCompleteDate
  WHERE BillCode IN (SELECT BillCode FROM TTemplate) OR BillCode NOT IN (SELECT BillCode FROM TMfrManufacture);
INSERT INTO TBillCompleteDateKind (BillKind, BillCode, ItemCode, PlanDate, CompleteDate, EmployeeCode, Remark)
  SELECT 1, BillCode, ItemCode, PlanDate, CompleteDate, EmployeeCode, Remark FROM TBillCompleteDate
  WHERE BillCode IN (SELECT BillCode FROM TMfrManufacture);
DROP TABLE TBillCompleteDate;
ALTER TABLE TBillCompleteDateKind RENAME TO TBillCompleteDate;

-- Materials a bill needs ("所需物料"), of a template or an order.
CREATE TABLE TMfrManufactureMaterial (
  ItemCode VARCHAR(50) NOT NULL PRIMARY KEY,
  BillKind SMALLINT NOT NULL DEFAULT 0,
  BillCode VARCHAR(50) NOT NULL,
  MaterialCode VARCHAR(50),
  OrderDate DATE,
  OrderQty NUMERIC(18, 4),
  ReceiveDate DATE,
  ReceiveQty NUMERIC(18, 4),
  RepairDate DATE,
  RepairQty NUMERIC(18, 4),
  RepairReturnDate DATE,
  RepairReturnQty NUMERIC(18, 4),
  ReturnDate DATE,
  ReturnQty NUMERIC(18, 4)
);
CREATE INDEX IX_TMfrManufactureMaterial_Bill ON TMfrManufactureMaterial (BillKind, BillCode);

-- Tracking rows of a template's step. ItemCode comes from a serial group,
-- so that two clerks adding rows at once, or a row added after a deletion,
-- never share a number.
CREATE TABLE TMfrSupplement (
  ItemCode INTEGER NOT NULL PRIMARY KEY,
  BillCode VARCHAR(50) NOT NULL,
  ItemName VARCHAR(50),
  CheckedDate DATE,
  SupplementCode VARCHAR(50),
  YearMonth VARCHAR(50),
  WorkAmount VARCHAR(50),
  PPManage VARCHAR(50),
  MTLManage VARCHAR(50),
  ManageCloth VARCHAR(50),
  FirstManage VARCHAR(50),
  MendManage VARCHAR(50),
  Greatmanage VARCHAR(50),
  NotFlower VARCHAR(50)
);
CREATE INDEX IX_TMfrSupplement_Bill ON TMfrSupplement (BillCode, ItemName);

-- Cloth arrivals, returns and repairs of a production order's stage.
CREATE TABLE TmfrSack (
  ItemCode INTEGER NOT NULL PRIMARY KEY,
  BillCode VARCHAR(50) NOT NULL,
  ItemName VARCHAR(50),
  Arrive VARCHAR(50),
  ReceiveDate DATE,
  ReceiveAmount NUMERIC(18, 4),
  BackDate DATE,
  BackAmount NUMERIC(18, 4),
  RepairDate DATE,
  RepairAmount NUMERIC(18, 4),
  Remark VARCHAR(255)
);
CREATE INDEX IX_TmfrSack_Bill ON TmfrSack (BillCode, ItemName);

-- Trimming deliveries of a production order: promised and actual date.
CREATE TABLE TmfrAssist (
  ItemCode INTEGER NOT NULL PRIMARY KEY,
  BillCode VARCHAR(50) NOT NULL,
  ProjName VARCHAR(50),
  OrderData DATE,
  ReturnData DATE
);
CREATE INDEX IX_TmfrAssist_Bill ON TmfrAssist (BillCode);

-- Registered work: piece work by ticket (SysBundleNo of the bundle) or by
-- hand (SysBundleNo '-1'), and time work at agreed prices. RegisterDate is a
-- date without time, so that listing by day and the sums agree.
CREATE TABLE TMfrPieceWork (
  ItemCode VARCHAR(50) NOT NULL PRIMARY KEY,
  SysBundleNo VARCHAR(9) NOT NULL,
  ProcessCode VARCHAR(3) NOT NULL,
  BillCode VARCHAR(50),
  StyleCode VARCHAR(50),
  OriginalQty INTEGER,
  ReceiveQty INTEGER,
  UnitPrice NUMERIC(19, 4),
  EmployeeCode VARCHAR(50),
  WorkClassCode VARCHAR(50),
  RegisterDate DATE
);
-- A ticket is paid once: manual rows are left out of the pair.
CREATE UNIQUE INDEX UX_TMfrPieceWork_Ticket ON TMfrPieceWork (SysBundleNo, ProcessCode) WHERE SysBundleNo <> '-1';
CREATE INDEX IX_TMfrPieceWork_Employee ON TMfrPieceWork (EmployeeCode, RegisterDate);
CREATE INDEX IX_TMfrPieceWork_Date ON TMfrPieceWork (RegisterDate);
CREATE TABLE TMfrTimeWork (
  ItemCode VARCHAR(50) NOT NULL PRIMARY KEY,
  BillCode VARCHAR(50),
  StyleCode VARCHAR(50),
  ProcessCode VARCHAR(3),
  Qty INTEGER,
  UnitPrice NUMERIC(18, 4),
  EmployeeCode VARCHAR(50),
  WorkClassCode VARCHAR(50),
  RegisterDate DATE
);
CREATE INDEX IX_TMfrTimeWork_Employee ON TMfrTimeWork (EmployeeCode, RegisterDate);
CREATE INDEX IX_TMfrTimeWork_Date ON TMfrTimeWork (RegisterDate);
-- Both kinds of work as the sums read them. UNION ALL: two equal rows are
-- two registrations and are both paid. The department is that of the work
-- class the work was registered under.
CREATE VIEW VMfrWork AS
  SELECT p.ItemCode, p.EmployeeCode, p.BillCode, p.StyleCode, p.ProcessCode, p.ReceiveQty AS Qty, p.UnitPrice,
         p.RegisterDate, p.WorkClassCode, w.DepartmentCode
  FROM TMfrPieceWork p LEFT JOIN TWorkClass w ON w.WorkClassCode = p.WorkClassCode
  UNION ALL
  SELECT t.ItemCode, t.EmployeeCode, t.BillCode, t.StyleCode, t.ProcessCode, t.Qty, t.UnitPrice,
         t.RegisterDate, t.WorkClassCode, w.DepartmentCode
  FROM TMfrTimeWork t LEFT JOIN TWorkClass w ON w.WorkClassCode = t.WorkClassCode;

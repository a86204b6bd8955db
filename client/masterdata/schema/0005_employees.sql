-- Employees in service, and those who have left: the same columns in the
-- same order, so that a leaving row is copied column for column.
CREATE TABLE TEmployee (
  EmployeeCode VARCHAR(50) NOT NULL PRIMARY KEY,
  EmployeeName VARCHAR(50),
  Sex VARCHAR(10),
  FactoryCode VARCHAR(50),
  WorkClassCode VARCHAR(50),
  Headship VARCHAR(50),
  Birthday {{DATETIME}},
  Degree VARCHAR(10),
  NativePlace VARCHAR(20),
  JoinDay {{DATETIME}},
  CardNo VARCHAR(50),
  PayrollTypeCode VARCHAR(1),
  IDNo VARCHAR(50),
  Tel VARCHAR(50),
  HasTempPutupCard SMALLINT NOT NULL DEFAULT 0,
  IsMarried SMALLINT NOT NULL DEFAULT 0,
  BankNo VARCHAR(50),
  RoomNo VARCHAR(50),
  BedNo VARCHAR(50),
  Address VARCHAR(50),
  Picture {{BLOB}},
  Resume TEXT,
  RewardsAndPunishment TEXT,
  MedicalTreatment TEXT,
  SocialInsurance TEXT,
  Leaved SMALLINT NOT NULL DEFAULT 0,
  LeaveDay {{DATETIME}},
  Remark TEXT,
  Stopped SMALLINT NOT NULL DEFAULT 0
);
CREATE INDEX IX_TEmployee_WorkClass ON TEmployee (WorkClassCode);
CREATE INDEX IX_TEmployee_CardNo ON TEmployee (CardNo);
-- Built from TEmployee so that the two never differ in columns or order.
CREATE TABLE TLeaveEmployee AS SELECT * FROM TEmployee WHERE 1 = 0;
CREATE UNIQUE INDEX IX_TLeaveEmployee_Code ON TLeaveEmployee (EmployeeCode);
-- Each employee with the department of their work class (NULL without one).
CREATE VIEW VEmployee AS
  SELECT e.EmployeeCode, w.DepartmentCode, e.EmployeeName, e.Sex, e.Headship, e.Birthday, e.NativePlace,
         e.JoinDay, e.CardNo, e.Address, e.RoomNo, e.BedNo, e.WorkClassCode, e.Picture
  FROM TEmployee e LEFT JOIN TWorkClass w ON w.WorkClassCode = e.WorkClassCode;

-- The customers' ledger: balances brought forward, the approved shipments
-- and the approved receipt; one receipt still waits for approval. The
-- approved payment settles part of the fabric receipt of November.
INSERT INTO TReceivableH (BillCode, BillDate, UserCode, CompanyCode, ReceivableType, Agio, ChequeNo, SettleAmount, PaiclSum, Credence, BalanceFashion, BalanceAccount, Branck, Remark, CheckedYN, Auditing, CheckDate) VALUES
  ('AC-2026-12-00001', '2026-12-09', 'admin', 'C001', '02', 0, '', 30000, 30000, '记-1205', '02', '02', '财务部', '美佳衬衫货款首期', 1, 'admin', '2026-12-09'),
  ('AC-2026-12-00002', '2026-12-12', 'admin', 'C002', '02', 0, 'ZP0038812', 50000, 50000, '', '04', '02', '财务部', '雅琪西裤货款，支票待入账', 0, NULL, NULL);
INSERT INTO TReceivableD (BillCode, ItemCode, BillDate, BillMoney, AlreadyFoot, NotFoot, Gathering) VALUES
  ('AC-2026-12-00001', 'SO2026-101', '2026-10-08', 80565, 0, 80565, 30000),
  ('AC-2026-12-00002', 'SO2026-103', '2026-10-22', 113200, 0, 113200, 50000);
UPDATE TSaleOrderH SET Gathering = 1 WHERE BillCode IN ('SO2026-101', 'SO2026-103');
INSERT INTO TReceivableDetail (BillType, BillCode, BillDate, CompanyCode, PrePayAmount, ReceivableAmount, PaidAmount) VALUES
  ('0', 'QC-C001', '2026-09-30', 'C001', 0, 12000, 0),
  ('0', 'QC-C002', '2026-09-30', 'C002', 0, 8600, 0),
  ('4', 'YS-C006', '2026-11-20', 'C006', 5000, 0, 0),
  ('2', 'CH2026-1201', '2026-12-02', 'C001', 0, 39285, 0),
  ('2', 'CH2026-1202', '2026-12-06', 'C002', 0, 60000, 0),
  ('3', 'AC-2026-12-00001', '2026-12-09', 'C001', 0, 0, 30000);
INSERT INTO TPayableH (BillCode, BillDate, UserCode, CompanyCode, ReceivableType, Agio, ChequeNo, SettleAmount, PaiclSum, Credence, BalanceFashion, BalanceAccount, Branck, Remark, CheckedYN, Auditing, CheckDate) VALUES
  ('AC-2026-12-00001', '2026-12-10', 'admin', 'S001', '02', 0, '', 20000, 20000, '记-1207', '02', '02', '财务部', '华纺斜纹布货款', 1, 'admin', '2026-12-10');
INSERT INTO TPayableD (BillCode, ItemCode, BillDate, BillMoney, AlreadyFoot, NotFoot, Gathering) VALUES
  ('AC-2026-12-00001', 'SL2026-1101', '2026-11-20', 39900, 0, 39900, 20000);
INSERT INTO TPayableDetail (BillType, BillCode, BillDate, CompanyCode, PrePayAmount, PayableAmount, PaidAmount) VALUES
  ('0', 'QC-S003', '2026-09-30', 'S003', 0, 6800, 0),
  ('3', 'AC-2026-12-00001', '2026-12-10', 'S001', 0, 0, 20000);
INSERT INTO TSysSerial (SerialGroup, SerialValue) VALUES ('TReceivableH-2026', 2), ('TPayableH-2026', 1)
  ON CONFLICT (SerialGroup) DO UPDATE SET SerialValue =
    CASE WHEN excluded.SerialValue > TSysSerial.SerialValue THEN excluded.SerialValue ELSE TSysSerial.SerialValue END;

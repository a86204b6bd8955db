-- Two cutting beds of the demo orders with their bundles: the shirt order's
-- first bed (M twice on the marker, L once; white and light blue spread)
-- and the trousers order's first bed. The serial counters move past the
-- numbers used, so that the next generation continues after them.
INSERT INTO TMfrCutBed (BillCode, MfrBillCode, StyleCode, BedSequence, CutBedDate, FinishDate, IsFinish, Qty, Creater, Checked) VALUES
  ('CC2026001', 'SC2026001', 'ST001', '1', '2026-11-28', '2026-11-29', 0, 105, 'admin', 0),
  ('CC2026002', 'SC2026002', 'ST004', '1', '2026-12-03', '2026-12-04', 0, 120, 'admin', 0);
INSERT INTO TMfrCutBedSize (ItemCode, BillCode, ItemOrder, SizeCode, SizeName, BundleQty, Modulus) VALUES
  ('1', 'CC2026001', 1, 'Size2', 'M', 1, 2),
  ('2', 'CC2026001', 2, 'Size3', 'L', 1, 1),
  ('3', 'CC2026002', 1, 'Size2', '30', 1, 1),
  ('4', 'CC2026002', 2, 'Size3', '31', 2, 1),
  ('5', 'CC2026002', 3, 'Size4', '32', 1, 1);
INSERT INTO TMfrCutBedLayer (ItemCode, BillCode, ItemOrder, ColorCode, Qty) VALUES
  ('1', 'CC2026001', 1, '01', 20),
  ('2', 'CC2026001', 2, '05', 15),
  ('3', 'CC2026002', 1, '02', 18),
  ('4', 'CC2026002', 2, '09', 12);
INSERT INTO TMfrCutBedDetail (ItemCode, BillCode, SysBundleNo, BundleNo, ColorCode, ColorName, SizeCode, SizeName, Qty) VALUES
  ('1', 'CC2026001', '000000001', 1, '01', '白色', 'Size2', 'M', 20),
  ('2', 'CC2026001', '000000002', 2, '05', '浅蓝', 'Size2', 'M', 15),
  ('3', 'CC2026001', '000000003', 3, '01', '白色', 'Size2', 'M', 20),
  ('4', 'CC2026001', '000000004', 4, '05', '浅蓝', 'Size2', 'M', 15),
  ('5', 'CC2026001', '000000005', 5, '01', '白色', 'Size3', 'L', 20),
  ('6', 'CC2026001', '000000006', 6, '05', '浅蓝', 'Size3', 'L', 15),
  ('7', 'CC2026002', '000000007', 1, '02', '黑色', 'Size2', '30', 18),
  ('8', 'CC2026002', '000000008', 2, '09', '灰色', 'Size2', '30', 12),
  ('9', 'CC2026002', '000000009', 3, '02', '黑色', 'Size3', '31', 36),
  ('10', 'CC2026002', '000000010', 4, '09', '灰色', 'Size3', '31', 24),
  ('11', 'CC2026002', '000000011', 5, '02', '黑色', 'Size4', '32', 18),
  ('12', 'CC2026002', '000000012', 6, '09', '灰色', 'Size4', '32', 12);
INSERT INTO TSysSerial (SerialGroup, SerialValue) VALUES ('SysBundleNo', 12), ('TMfrCutBedDetailItemCode', 12),
  ('TMfrCutBedSizeItemCode', 5), ('TMfrCutBedLayerItemCode', 4)
  ON CONFLICT (SerialGroup) DO UPDATE SET SerialValue =
    CASE WHEN excluded.SerialValue > TSysSerial.SerialValue THEN excluded.SerialValue ELSE TSysSerial.SerialValue END;

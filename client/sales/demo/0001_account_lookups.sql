INSERT INTO TCompany (CompanyCode, CompanyName) VALUES
  ('C001', '上海美佳服饰贸易有限公司'), ('C002', '杭州雅琪时装有限公司'), ('C003', '深圳宏图进出口有限公司'),
  ('C004', 'Tokyo Apparel Trading Co.'), ('S001', '绍兴柯桥华纺面料有限公司'), ('S002', '义乌顺达辅料有限公司'),
  ('S003', '苏州吴江丝绸印染厂');
INSERT INTO TReceivableType (Item, ReceivableType) VALUES ('01', '加工费'), ('02', '货款'), ('03', '样衣费'), ('04', '其他');
INSERT INTO TBalanceFashion (Item, TBalanceFashion) VALUES ('01', '现金'), ('02', '银行转账'), ('03', '承兑汇票'), ('04', '支票');
INSERT INTO TBalanceAccount (Item, AccountType) VALUES ('01', '现金账户'), ('02', '工行基本户'), ('03', '农行一般户');
INSERT INTO TSettleBillType (SettleBillTypeCode, SettleBillTypeName) VALUES ('01', '收款单'), ('02', '付款单');
